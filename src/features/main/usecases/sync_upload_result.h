#pragma once

#include <QString>

#include <optional>
#include <variant>

// One event of a sensor's sync as the sensors tab sees it: bytes so far, the end (whether the
// sensor had a recording) or a failure with message and details.
namespace SyncUploadResultCase
{

struct Success {
    bool hasDataAvailable = false;
    bool operator==(const Success&) const = default;
    QString toString() const;
};
struct Progress {
    qint64 numReceivedBytes = 0;
    qint64 numExpectedBytes = 0;
    bool operator==(const Progress&) const = default;
    QString toString() const;
};
struct Failure {
    std::optional<QString> errorMsg;
    std::optional<QString> errorDetails;
    bool operator==(const Failure&) const = default;
    QString toString() const;
};

} // namespace SyncUploadResultCase

using SyncUploadResult =
    std::variant<SyncUploadResultCase::Success, SyncUploadResultCase::Progress, SyncUploadResultCase::Failure>;

QString toString(const SyncUploadResult& result);
