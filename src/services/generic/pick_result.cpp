/*
 * Gives readable names for the picker enums and PickResult, and a hash for PickResult. toString
 * visits the variant and prints each case with its payload. qHash mixes the case index into the
 * seed before the payload, so equal results, which share case and payload, always hash alike.
 */
#include "services/generic/pick_result.h"

#include "features/common/utils/overloaded.h"
#include "features/common/utils/text_form.h"

#include <QHashFunctions>

QString toString(PickerFileType type)
{
    switch (type) {
    case PickerFileType::image:
        return QStringLiteral("PickerFileType.image");
    case PickerFileType::video:
        return QStringLiteral("PickerFileType.video");
    case PickerFileType::zip:
        return QStringLiteral("PickerFileType.zip");
    case PickerFileType::csv:
        return QStringLiteral("PickerFileType.csv");
    }
    // Reached only for a value outside the listed enumerators, which gives an empty string.
    return {};
}

QString toString(PickerImageVideoSource source)
{
    switch (source) {
    case PickerImageVideoSource::camera:
        return QStringLiteral("PickerImageVideoSource.camera");
    case PickerImageVideoSource::gallery:
        return QStringLiteral("PickerImageVideoSource.gallery");
    case PickerImageVideoSource::fileSystem:
        return QStringLiteral("PickerImageVideoSource.fileSystem");
    }
    return {};
}

QString toString(const PickResult& result)
{
    using namespace PickResults;
    return std::visit(
        Overloaded{
            [](const Success& r) { return QStringLiteral("PickResult.success(file: File: '") + r.file + "')"; },
            [](const GalleryPermissionDeniedFailure&) {
                return QStringLiteral("PickResult.galleryPermissionDeniedFailure()");
            },
            [](const CameraPermissionDeniedFailure&) {
                return QStringLiteral("PickResult.cameraPermissionDeniedFailure()");
            },
            [](const TooLargeFile& r) {
                // The size is rendered by TextForm::of, not by a fixed format.
                return QStringLiteral("PickResult.tooLargeFile(fileSizeInMB: ") + TextForm::of(r.fileSizeInMB) + ')';
            },
            [](const Cancelled&) { return QStringLiteral("PickResult.cancelled()"); },
            [](const Failure& r) { return QStringLiteral("PickResult.failure(errorDetails: ") + r.errorDetails + ')'; },
        },
        result);
}

size_t qHash(const PickResult& result, size_t seed)
{
    using namespace PickResults;
    // Seeding with the index keeps cases apart when their payloads hash alike or they have none,
    // such as Cancelled and GalleryPermissionDeniedFailure.
    const size_t caseSeed = qHash(result.index(), seed);
    return std::visit(Overloaded{
                          [&](const Success& r) { return qHash(r.file, caseSeed); },
                          [&](const TooLargeFile& r) { return qHash(r.fileSizeInMB, caseSeed); },
                          [&](const Failure& r) { return qHash(r.errorDetails, caseSeed); },
                          [&](const auto&) { return caseSeed; },
                      },
                      result);
}
