/*
 * Describes a file choice: the kind of file, the source of an image or video, and PickResult, a
 * variant of one success and five other outcomes. Each case is a small struct with defaulted
 * equality, so results compare by case and payload. toString and qHash let results be printed and
 * used as hash keys.
 */
#pragma once

#include <QString>

#include <variant>

enum class PickerFileType { image, video, zip, csv };
enum class PickerImageVideoSource { camera, gallery, fileSystem };

QString toString(PickerFileType type);
QString toString(PickerImageVideoSource source);

// The outcome of choosing one file.
namespace PickResults
{

struct Success {
    QString file; // local path
    bool operator==(const Success&) const = default;
};
struct GalleryPermissionDeniedFailure {
    bool operator==(const GalleryPermissionDeniedFailure&) const = default;
};
struct CameraPermissionDeniedFailure {
    bool operator==(const CameraPermissionDeniedFailure&) const = default;
};
struct TooLargeFile {
    // Size in units of 1048576 bytes, as PickerService computes it.
    double fileSizeInMB = 0;
    bool operator==(const TooLargeFile&) const = default;
};
struct Cancelled {
    bool operator==(const Cancelled&) const = default;
};
struct Failure {
    QString errorDetails;
    bool operator==(const Failure&) const = default;
};

} // namespace PickResults

using PickResult = std::variant<PickResults::Success, PickResults::GalleryPermissionDeniedFailure,
                                PickResults::CameraPermissionDeniedFailure, PickResults::TooLargeFile,
                                PickResults::Cancelled, PickResults::Failure>;

// "PickResult.success(file: File: '/path')", "PickResult.cancelled()", …
QString toString(const PickResult& result);
size_t qHash(const PickResult& result, size_t seed = 0);
