/*
 * Decodes the bytes strictly as UTF-8, parses them with CsvCodec, skips the header row and turns
 * each further row into an assignment with no sync time; the first bad row aborts the whole read.
 */
#include "features/main/usecases/assignments_csv.h"

#include "features/common/utils/csv_codec.h"
#include "features/main/usecases/assignment_merge.h"

#include <QStringDecoder>

#include <stdexcept>

namespace AssignmentsCsv
{

QList<Assignment> read(const QByteArray& bytes, const QString& userId)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    // Invalid UTF-8 rejects the whole file instead of being replaced by substitute characters.
    if (decoder.hasError())
        throw std::runtime_error("The file is not UTF-8 text");

    const QList<QStringList> rows = CsvCodec::parse(text);
    QList<Assignment> assignments;
    // Row 0 is the header and its contents are never checked; an empty file, or one with only a
    // header, gives an empty list.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        if (row.size() < 2)
            throw std::runtime_error(QStringLiteral("Row %1 has fewer than two cells").arg(i + 1).toStdString());
        Assignment assignment{row[0].trimmed(), row[1].trimmed(), std::nullopt};
        if (!AssignmentMerge::fitsStoreKey(userId, assignment.sensorName))
            throw std::runtime_error(QStringLiteral("The sensor name in row %1 is too long").arg(i + 1).toStdString());
        assignments.append(std::move(assignment));
    }
    return assignments;
}

} // namespace AssignmentsCsv
