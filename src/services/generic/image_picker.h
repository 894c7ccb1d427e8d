#pragma once

#include "services/generic/pick_result.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

class FileDialogs;

// A refusal or fault of the image picker, with its code ("photo_access_denied",
// "camera_access_denied", …).
class ImagePickerError final : public std::runtime_error
{
public:
    ImagePickerError(QString code, QString message);
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    // "ImagePickerError(code, message)"
    QString toString() const;

private:
    QString code_;
    QString message_;
};

// Picks an image or a video from the camera or the photo library. No value when the user
// picked nothing; throws ImagePickerError or other errors on failure. UI thread.
class ImagePicker
{
public:
    struct Picked {
        QString path;
        qint64 sizeInBytes = 0;
    };
    virtual ~ImagePicker() = default;
    virtual QCoro::Task<std::optional<Picked>> pickImage(PickerImageVideoSource source) = 0;
    virtual QCoro::Task<std::optional<Picked>> pickVideo(PickerImageVideoSource source) = 0;
};

// The desktop has no photo library and no camera access: the gallery is the open-file dialog
// restricted to images or videos, and the camera fails with code "camera_unavailable".
class DesktopImagePicker final : public ImagePicker
{
public:
    explicit DesktopImagePicker(std::shared_ptr<FileDialogs> dialogs);
    QCoro::Task<std::optional<Picked>> pickImage(PickerImageVideoSource source) override;
    QCoro::Task<std::optional<Picked>> pickVideo(PickerImageVideoSource source) override;

private:
    QCoro::Task<std::optional<Picked>> pick(bool video, PickerImageVideoSource source);
    std::shared_ptr<FileDialogs> dialogs_;
};
