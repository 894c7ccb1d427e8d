#pragma once

#include "features/main/pages/notice_dialog.h"

// The one-time notice that sensor assignments are now kept under the account in the cloud;
// "OK" closes it and changes nothing else.
class CloudAssignmentsDialog final : public NoticeDialog
{
    Q_OBJECT
public:
    explicit CloudAssignmentsDialog(QWidget* parent = nullptr);
};
