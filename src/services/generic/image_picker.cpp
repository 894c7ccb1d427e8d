/*
 * Holds the desktop image picker and its error type. ImagePickerError keeps a code and a message
 * and builds its what() text from both. DesktopImagePicker sends pickImage and pickVideo through
 * pick, which rejects the camera and otherwise opens the file dialog filtered to images or videos.
 */
#include "services/generic/image_picker.h"

#include "services/generic/file_dialogs.h"

ImagePickerError::ImagePickerError(QString code, QString message)
    : std::runtime_error(QStringLiteral("ImagePickerError(%1, %2)").arg(code, message).toStdString()),
      code_(std::move(code)), message_(std::move(message))
{
}

QString ImagePickerError::toString() const
{
    return QString::fromStdString(what());
}

DesktopImagePicker::DesktopImagePicker(std::shared_ptr<FileDialogs> dialogs) : dialogs_(std::move(dialogs)) {}

QCoro::Task<std::optional<ImagePicker::Picked>> DesktopImagePicker::pickImage(PickerImageVideoSource source)
{
    return pick(false, source);
}

QCoro::Task<std::optional<ImagePicker::Picked>> DesktopImagePicker::pickVideo(PickerImageVideoSource source)
{
    return pick(true, source);
}

QCoro::Task<std::optional<ImagePicker::Picked>> DesktopImagePicker::pick(bool video, PickerImageVideoSource source)
{
    // Gallery and fileSystem both end at the dialog; the throw inside the coroutine reaches
    // whoever awaits the task.
    if (source == PickerImageVideoSource::camera)
        throw ImagePickerError(QStringLiteral("camera_unavailable"), QStringLiteral("No camera on this computer"));
    const auto chosen = co_await dialogs_->openFile(
        video ? FileDialogs::OpenFilter::videos : FileDialogs::OpenFilter::images, QString());
    if (!chosen)
        co_return std::nullopt;
    co_return Picked{chosen->path, chosen->sizeInBytes};
}
