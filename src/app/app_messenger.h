#pragma once

#include "app/messenger_host.h"

#include <QString>

#include <optional>

class ServiceRegistry;

// Shows error and information messages to the user from code without a screen of its own.
// Registered before the UI exists; every call needs the host that the root of the UI attaches,
// and fails with std::logic_error before that. UI thread only.
class AppMessenger final {
public:
    static constexpr std::chrono::milliseconds errorDuration{4000};
    static constexpr std::chrono::milliseconds errorWithDetailsDuration{10000};
    static constexpr std::chrono::milliseconds infoDuration{4000};

    // The registry gives the navigator whose sheet shows error details.
    explicit AppMessenger(const ServiceRegistry& registry) : registry_(registry) {}

    void attach(MessengerHost* host) { host_ = host; }
    void detach(MessengerHost* host);
    bool isAttached() const { return host_ != nullptr; }

    // Red; with details it stays longer and offers "DETAILS", which opens the details sheet.
    void showErrorSnackBar(const QString& message, const std::optional<QString>& errorDetails = std::nullopt);
    void showInfoSnackBar(const QString& message);

private:
    void showErrorDetails(const QString& message, const QString& details) const;
    MessengerHost& host() const;
    const ServiceRegistry& registry_;
    MessengerHost* host_ = nullptr;
};
