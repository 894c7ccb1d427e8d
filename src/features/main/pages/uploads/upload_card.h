#pragma once

#include "features/main/models/upload.h"

#include <QColor>
#include <QFrame>

class WrappingRowLayout;
class QLabel;
class UploadsCubit;

// One upload in the uploads tab: the status area on the left (check mark, "Uploading" with a
// spinner, or "Try again"), the time, athlete and sensor, and the more button. Follows later
// states of its upload in place, so a focused control stays focused.
class UploadCard final : public QFrame
{
    Q_OBJECT
public:
    UploadCard(const Upload& upload, UploadsCubit& cubit, bool use24HourFormat, QWidget* parent = nullptr);

    void setUpload(const Upload& upload, bool use24HourFormat);

    static QColor statusColour(UploadStatus status);

private:
    QWidget* buildStatusArea();

    Upload upload_;
    UploadsCubit& cubit_;
    WrappingRowLayout* row_;
    QWidget* statusArea_ = nullptr;
    QLabel* time_;
    QLabel* athlete_;
    QLabel* sensor_;
    QWidget* more_;
};
