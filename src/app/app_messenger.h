#pragma once

#include "app/messenger_host.h"

#include <QString>

#include <functional>
#include <optional>

// Shows error and information messages to the user from code without a screen of its own.
// Registered before the UI exists; every call needs the host that the root of the UI attaches,
// and fails with std::logic_error before that. UI thread only.
class AppMessenger final
{
public:
    static constexpr std::chrono::milliseconds errorDuration{4000};
    static constexpr std::chrono::milliseconds errorWithDetailsDuration{10000};
    static constexpr std::chrono::milliseconds infoDuration{4000};

    // Opens the sheet with an error's details (the navigator's, which is set up after this).
    using ShowErrorDetails = std::function<void(const QString& message, const QString& details)>;
    explicit AppMessenger(ShowErrorDetails showErrorDetails) : showErrorDetails_(std::move(showErrorDetails)) {}

    void attach(MessengerHost* host) { host_ = host; }
    void detach(MessengerHost* host);
    bool isAttached() const { return host_ != nullptr; }

    // Red; with details it stays longer and offers "DETAILS", which opens the details sheet.
    void showErrorSnackBar(const QString& message, const std::optional<QString>& errorDetails = std::nullopt,
                           SnackBarRequest::Scope scope = SnackBarRequest::Scope::app);
    void showInfoSnackBar(const QString& message);

private:
    MessengerHost& host() const;
    ShowErrorDetails showErrorDetails_;
    MessengerHost* host_ = nullptr;
};
