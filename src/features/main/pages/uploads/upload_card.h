#pragma once

#include "features/main/models/upload.h"

#include <QColor>
#include <QFrame>

class UploadsCubit;

// One upload in the uploads tab: the status area on the left (check mark, "Uploading" with a
// spinner, or "Try again"), the time, athlete and sensor, and the more button.
class UploadCard final : public QFrame
{
    Q_OBJECT
public:
    UploadCard(const Upload& upload, UploadsCubit& cubit, bool use24HourFormat, QWidget* parent = nullptr);

    static QColor statusColour(UploadStatus status);

private:
    QWidget* buildStatusArea(const Upload& upload, UploadsCubit& cubit);
};
