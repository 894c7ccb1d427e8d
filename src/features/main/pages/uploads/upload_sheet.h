#pragma once

#include "features/main/models/upload.h"

#include "features/common/ui/semi_custom/plain_sheet.h"

#include <optional>

class QLabel;
class UploadsCubit;

// The bottom sheet of one upload: athlete, sensor, the recording's size once read, and the
// operations its status allows. A tap on an operation starts it and closes the sheet at once.
class UploadSheet final : public PlainSheet
{
    Q_OBJECT
public:
    // Without a recording path (a damaged stored name) the size row never appears.
    UploadSheet(Upload upload, UploadsCubit& cubit, std::optional<QString> recordingPath, QWidget* parent = nullptr);

    // The recording's size in kilobytes; none until read (or when it cannot be read).
    std::optional<double> fileSizeInKilobytes() const { return kilobytes_; }

private:
    void readFileSize(const QString& recordingPath);
    void addRow(const QIcon& icon, const QString& label, std::function<void()> operation);

    Upload upload_;
    UploadsCubit& cubit_;
    QLabel* size_;
    std::optional<double> kilobytes_;
};
