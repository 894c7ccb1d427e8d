#pragma once

#include <QString>

#include <optional>
#include <variant>

// The events of a download as the rest of the app sees them: one progress record, then
// success or failure.
struct SyncProgress {
    int numReceivedBytes = 0;
    int numExpectedBytes = 0;
    bool operator==(const SyncProgress&) const = default;
    // "SyncResult.progress(numReceivedBytes: 10, numExpectedBytes: 100)"
    QString toString() const;
};

struct SyncSuccess {
    bool hasDataAvailable = false; // the sensor had a recording and it was written to the file
    bool operator==(const SyncSuccess&) const = default;
    // "SyncResult.success(hasDataAvailable: true)"
    QString toString() const;
};

struct SyncFailure {
    std::optional<QString> errorMsg;
    std::optional<QString> errorDetails;
    bool operator==(const SyncFailure&) const = default;
    // "SyncResult.failure(errorMsg: Sync failure, errorDetails: null)"
    QString toString() const;
};

using SyncResult = std::variant<SyncProgress, SyncSuccess, SyncFailure>;

QString toString(const SyncResult& result);
size_t qHash(const SyncProgress& result, size_t seed = 0);
size_t qHash(const SyncSuccess& result, size_t seed = 0);
size_t qHash(const SyncFailure& result, size_t seed = 0);
size_t qHash(const SyncResult& result, size_t seed = 0);

// Calls the handler of the result's case and returns what it returns.
template <typename OnSuccess, typename OnProgress, typename OnFailure>
auto when(const SyncResult& result, OnSuccess&& success, OnProgress&& progress, OnFailure&& failure)
{
    struct Dispatch {
        OnSuccess& success;
        OnProgress& progress;
        OnFailure& failure;
        auto operator()(const SyncSuccess& r) const { return success(r.hasDataAvailable); }
        auto operator()(const SyncProgress& r) const { return progress(r.numReceivedBytes, r.numExpectedBytes); }
        auto operator()(const SyncFailure& r) const { return failure(r.errorMsg, r.errorDetails); }
    };
    return std::visit(Dispatch{success, progress, failure}, result);
}
