#pragma once

#include "services/generic/pick_result.h"

#include <QCoro/QCoroTask>

#include <limits>
#include <memory>
#include <optional>

class FileDialogs;
class ImagePicker;

// Lets the user choose one file and reports the outcome as a PickResult, never as an error.
// Images and videos from the camera or gallery go through the image picker, everything else
// through the open-file dialog. UI thread; owned by the registry.
class PickerService final
{
public:
    PickerService(std::unique_ptr<ImagePicker> imagePicker, std::shared_ptr<FileDialogs> dialogs);
    ~PickerService();

    QCoro::Task<PickResult> pick(PickerFileType type,
                                 std::optional<PickerImageVideoSource> imageVideoSource = std::nullopt);

    // No file is too large.
    static constexpr double maxFileSizeInMB = std::numeric_limits<double>::infinity();

private:
    QCoro::Task<PickResult> pickWithDialog(PickerFileType type);
    QCoro::Task<PickResult> pickWithImagePicker(PickerFileType type, PickerImageVideoSource source);
    std::unique_ptr<ImagePicker> imagePicker_;
    std::shared_ptr<FileDialogs> dialogs_;
};
