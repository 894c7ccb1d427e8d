/*
 * Gives the two developer switches a readable form for the page's rebuild log.
 */
#include "features/main/pages/dev/dev_state.h"

#include "features/common/utils/text_form.h"

QString DevState::toString() const
{
    return TextForm::Builder(QStringLiteral("DevState"))
        .field("trackLogsInFile", trackLogsInFile)
        .field("eraseSensorData", eraseSensorData)
        .str();
}
