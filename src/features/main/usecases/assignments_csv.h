#pragma once

#include "features/main/models/assignment.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reads the assignments of a CSV file's bytes: a header row ("Sensor name","Athlete ID"), then
// one assignment a row, cells trimmed; cells after the second are ignored.
//   "Sensor name,Athlete ID\nA1B2, ath-1 \n" -> [Assignment{"A1B2", "ath-1"}]
namespace AssignmentsCsv
{

// Throws std::runtime_error for bytes that are not UTF-8, a row with fewer than two cells or a
// sensor name the store cannot key for `userId`.
QList<Assignment> read(const QByteArray& bytes, const QString& userId);

} // namespace AssignmentsCsv
