#pragma once

#include "services/generic/appcast.h"

#include <QCoro/QCoroTask>

// The self-updater's own windows, behind an interface so tests can answer them. UI thread.
class UpdatePrompt
{
public:
    virtual ~UpdatePrompt() = default;
    // Shows the release; true when the user wants its download page.
    virtual QCoro::Task<bool> offerUpdate(AppcastItem item) = 0;
    virtual void showUpToDate() = 0;
    virtual void showCheckFailed(QString error) = 0;
};

// Message boxes over the active window, awaited without a nested event loop.
class MessageBoxUpdatePrompt final : public UpdatePrompt
{
public:
    QCoro::Task<bool> offerUpdate(AppcastItem item) override;
    void showUpToDate() override;
    void showCheckFailed(QString error) override;
};
