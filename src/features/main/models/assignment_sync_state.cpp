#include "features/main/models/assignment_sync_state.h"

#include "features/common/utils/text_form.h"

#include <QStringList>

QString AssignmentSyncState::Base::toString() const
{
    return TextForm::Builder(QStringLiteral("Base")).field("entries", entries).field("updateTime", updateTime).str();
}

QString AssignmentSyncState::Write::toString() const
{
    return TextForm::Builder(QStringLiteral("Write"))
        .field("number", number)
        .field("change", change)
        .field("readUpdateTime", readUpdateTime)
        .field("entries", entries)
        .str();
}

QString AssignmentSyncState::toString() const
{
    QStringList changes;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        changes << it.key() + QLatin1Char(':') + QString::number(it.value());
    return TextForm::Builder(QStringLiteral("AssignmentSyncState"))
        .field("base", base)
        .field("pending", QLatin1Char('{') + changes.join(QStringLiteral(", ")) + QLatin1Char('}'))
        .field("lastChange", lastChange)
        .field("writerId", writerId)
        .field("lastWrite", lastWrite)
        .field("unanswered", unanswered)
        .str();
}
