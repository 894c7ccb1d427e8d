/*
 * Builds SnackBarRequest values for error and information messages and hands them to the attached
 * MessengerHost. The host pointer is set and cleared by attach and detach, and every show call
 * goes through host(), which throws while no host is attached.
 */
#include "app/app_messenger.h"

#include "app/app_texts.h"

#include <stdexcept>

// Clears the host only if it is the one given. A detach from an old root that comes after a new
// root has attached leaves the new host in place.
void AppMessenger::detach(MessengerHost* host)
{
    if (host_ == host)
        host_ = nullptr;
}

MessengerHost& AppMessenger::host() const
{
    if (!host_)
        throw std::logic_error("AppMessenger used before the root of the UI exists");
    return *host_;
}

void AppMessenger::showErrorSnackBar(const QString& message, const std::optional<QString>& errorDetails,
                                     SnackBarRequest::Scope scope)
{
    SnackBarRequest request;
    request.kind = SnackBarRequest::Kind::error;
    request.scope = scope;
    request.message = message;
    // An error with details stays for 10000 ms, and one without details for 4000 ms.
    request.duration = errorDetails ? errorWithDetailsDuration : errorDuration;
    if (errorDetails) {
        request.details = errorDetails;
        request.actionLabel = AppTexts::details();
        // The action keeps its own copies of the message and details, but it holds `this`. The
        // messenger must therefore still exist when the user presses DETAILS.
        request.action = [this, message, details = *errorDetails] { showErrorDetails_(message, details); };
    }
    host().showSnackBar(std::move(request));
}

void AppMessenger::showInfoSnackBar(const QString& message)
{
    SnackBarRequest request;
    request.kind = SnackBarRequest::Kind::info;
    request.message = message;
    request.duration = infoDuration;
    host().showSnackBar(std::move(request));
}
