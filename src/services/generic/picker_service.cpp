/*
 * Resolves a pick request to a PickResult and never lets an exception escape. pick chooses the
 * open-file dialog (zip, csv, and images or videos from the file system) or the image picker
 * (camera or gallery). Both paths turn "nothing chosen" into Cancelled and size the chosen file
 * through sizedResult. Every exception is caught, logged by failureResult and mapped to a result
 * case.
 */
#include "services/generic/picker_service.h"

#include "services/generic/file_dialogs.h"
#include "services/generic/image_picker.h"
#include "services/generic/logger.h"

namespace
{

const Logger& log()
{
    static const Logger logger(QStringLiteral("PickerService"));
    return logger;
}

PickResult sizedResult(const QString& path, qint64 sizeInBytes)
{
    // For example, 5242880 bytes gives 5.0; since maxFileSizeInMB is infinite, no finite size
    // exceeds it and each picked file becomes a Success.
    const double sizeInMB = double(sizeInBytes) / 1048576.0;
    if (sizeInMB > PickerService::maxFileSizeInMB)
        return PickResults::TooLargeFile{sizeInMB};
    return PickResults::Success{path};
}

QString describe(std::exception_ptr error)
{
    try {
        // Rethrowing is how the stored exception's type is inspected; an ImagePickerError
        // contributes both its code and its message.
        std::rethrow_exception(error);
    } catch (const ImagePickerError& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Errors become result cases: the two permission refusals by their codes, anything else a failure.
PickResult failureResult(std::exception_ptr error)
{
    const QString details = describe(error);
    log().warning(details);
    // A second rethrow reads the code; an ImagePickerError with any other code, such as
    // "camera_unavailable", falls through to Failure with the described text.
    try {
        std::rethrow_exception(error);
    } catch (const ImagePickerError& e) {
        if (e.code() == QLatin1String("photo_access_denied"))
            return PickResults::GalleryPermissionDeniedFailure{};
        if (e.code() == QLatin1String("camera_access_denied"))
            return PickResults::CameraPermissionDeniedFailure{};
    } catch (...) {
    }
    return PickResults::Failure{details};
}

} // namespace

PickerService::PickerService(std::unique_ptr<ImagePicker> imagePicker, std::shared_ptr<FileDialogs> dialogs)
    : imagePicker_(std::move(imagePicker)), dialogs_(std::move(dialogs))
{
}

PickerService::~PickerService() = default;

QCoro::Task<PickResult> PickerService::pick(PickerFileType type, std::optional<PickerImageVideoSource> source)
{
    switch (type) {
    case PickerFileType::image:
    case PickerFileType::video:
        // An image or video request without a source ends as Cancelled without asking the user.
        if (!source)
            co_return PickResults::Cancelled{};
        if (*source == PickerImageVideoSource::fileSystem)
            co_return co_await pickWithDialog(type);
        co_return co_await pickWithImagePicker(type, *source);
    case PickerFileType::zip:
    case PickerFileType::csv:
        co_return co_await pickWithDialog(type);
    }
    // Reached only for a type outside the enum.
    co_return PickResults::Cancelled{};
}

QCoro::Task<PickResult> PickerService::pickWithDialog(PickerFileType type)
{
    std::exception_ptr error;
    // Exceptions from the awaited dialog tasks are caught here as well, so a failing dialog still
    // yields a result.
    try {
        std::optional<FileDialogs::ChosenFile> chosen;
        switch (type) {
        case PickerFileType::image:
            chosen = co_await dialogs_->openFile(FileDialogs::OpenFilter::images, QString());
            break;
        case PickerFileType::video:
            chosen = co_await dialogs_->openFile(FileDialogs::OpenFilter::videos, QString());
            break;
        case PickerFileType::zip:
            // Zip and csv use a name filter on the extension; images and videos use MIME filters.
            chosen = co_await dialogs_->openFile(FileDialogs::OpenFilter::extension, QStringLiteral("zip"));
            break;
        case PickerFileType::csv:
            chosen = co_await dialogs_->openFile(FileDialogs::OpenFilter::extension, QStringLiteral("csv"));
            break;
        }
        if (!chosen)
            co_return PickResults::Cancelled{};
        co_return sizedResult(chosen->path, chosen->sizeInBytes);
    } catch (...) {
        error = std::current_exception();
    }
    co_return failureResult(error);
}

QCoro::Task<PickResult> PickerService::pickWithImagePicker(PickerFileType type, PickerImageVideoSource source)
{
    std::exception_ptr error;
    try {
        std::optional<ImagePicker::Picked> picked;
        // The source is passed on unchanged; with the desktop picker, a camera source throws and
        // ends as Failure.
        if (type == PickerFileType::video)
            picked = co_await imagePicker_->pickVideo(source);
        else
            picked = co_await imagePicker_->pickImage(source);
        if (!picked)
            co_return PickResults::Cancelled{};
        co_return sizedResult(picked->path, picked->sizeInBytes);
    } catch (...) {
        error = std::current_exception();
    }
    co_return failureResult(error);
}
