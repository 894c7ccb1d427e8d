/*
 * Fills the shared notice dialog with the cloud-assignments title and body and a single OK action.
 */
#include "features/main/pages/main/cloud_assignments_dialog.h"

#include "app/app_texts.h"

CloudAssignmentsDialog::CloudAssignmentsDialog(QWidget* parent)
    : NoticeDialog(AppTexts::cloudAssignmentsTitle(), AppTexts::cloudAssignmentsBody(), parent)
{
    addAction(AppTexts::genericOk(), nullptr);
}
