#pragma once

#include <QString>

#include <optional>
#include <variant>

// The USB service's events of a download. It makes only three values: progress 10 of 100 (a
// fixed first event, not a measurement), success, and failure with the message "Sync failure".
struct UsbSyncProgress {
    int numReceivedBytes = 0;
    int numExpectedBytes = 0;
    bool operator==(const UsbSyncProgress&) const = default;
    // "UsbSyncResult.progress(numReceivedBytes: 10, numExpectedBytes: 100)"
    QString toString() const;
};

struct UsbSyncSuccess {
    bool hasDataAvailable = false;
    bool operator==(const UsbSyncSuccess&) const = default;
    // "UsbSyncResult.success(hasDataAvailable: true)"
    QString toString() const;
};

struct UsbSyncFailure {
    std::optional<QString> errorMsg;
    std::optional<QString> errorDetails;
    bool operator==(const UsbSyncFailure&) const = default;
    // "UsbSyncResult.failure(errorMsg: Sync failure, errorDetails: ...)"
    QString toString() const;
};

using UsbSyncResult = std::variant<UsbSyncProgress, UsbSyncSuccess, UsbSyncFailure>;

QString toString(const UsbSyncResult& result);
size_t qHash(const UsbSyncProgress& result, size_t seed = 0);
size_t qHash(const UsbSyncSuccess& result, size_t seed = 0);
size_t qHash(const UsbSyncFailure& result, size_t seed = 0);
size_t qHash(const UsbSyncResult& result, size_t seed = 0);

// Calls the handler of the result's case with the case's record and returns what it returns.
template <typename OnSuccess, typename OnProgress, typename OnFailure>
auto map(const UsbSyncResult& result, OnSuccess&& success, OnProgress&& progress, OnFailure&& failure)
{
    struct Dispatch {
        OnSuccess& success;
        OnProgress& progress;
        OnFailure& failure;
        auto operator()(const UsbSyncSuccess& r) const { return success(r); }
        auto operator()(const UsbSyncProgress& r) const { return progress(r); }
        auto operator()(const UsbSyncFailure& r) const { return failure(r); }
    };
    return std::visit(Dispatch{success, progress, failure}, result);
}
