/*
 * Builds a readable form naming the type and its isConnected field through TextForm.
 */
#include "services/generic/online_status.h"

#include "features/common/utils/text_form.h"

QString OnlineStatus::toString() const
{
    return TextForm::Builder(QStringLiteral("OnlineStatus")).field("isConnected", isConnected).str();
}
