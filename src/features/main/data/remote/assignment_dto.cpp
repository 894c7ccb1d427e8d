/*
 * Gives assignments a text form for logs and a hash over both fields, so equal assignments hash
 * alike in Qt containers.
 */
#include "features/main/data/remote/assignment_dto.h"

#include "features/common/utils/text_form.h"

QString AssignmentDto::toString() const
{
    return TextForm::Builder(QStringLiteral("AssignmentDto"))
        .field("sensorName", sensorName)
        .field("athleteId", athleteId)
        .str();
}

size_t qHash(const AssignmentDto& dto, size_t seed)
{
    return qHashMulti(seed, dto.sensorName, dto.athleteId);
}
