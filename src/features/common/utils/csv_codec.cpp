#include "features/common/utils/csv_codec.h"

#include <utility>

namespace
{

constexpr QChar quote = u'"';
constexpr QChar separator = u',';
constexpr QChar lineFeed = u'\n';

// Reads the quoted part of a cell starting at the opening quote `at`; returns the index after
// the closing quote, or -1 when the quote is never closed.
qsizetype readQuoted(const QString& text, qsizetype at, QString& cell)
{
    QString value;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text.at(i) != quote) {
            value.append(text.at(i));
        } else if (i + 1 < text.size() && text.at(i + 1) == quote) {
            value.append(quote);
            ++i;
        } else {
            cell.append(value);
            return i + 1;
        }
    }
    return -1;
}

} // namespace

QList<QStringList> CsvCodec::parse(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    qsizetype i = 0;
    bool cellStart = true;
    bool rowOpen = false; // something was read since the last row ended
    while (i < text.size()) {
        const QChar c = text.at(i);
        rowOpen = true;
        if (cellStart && c == quote) {
            cellStart = false;
            const qsizetype next = readQuoted(text, i, cell);
            if (next >= 0) {
                i = next;
                continue;
            }
            // Never closed: the quote is plain text.
        }
        cellStart = false;
        if (c == separator) {
            row.append(std::exchange(cell, QString()));
            cellStart = true;
        } else if (c == lineFeed) {
            row.append(std::exchange(cell, QString()));
            rows.append(std::exchange(row, QStringList()));
            cellStart = true;
            rowOpen = false;
        } else {
            cell.append(c);
        }
        ++i;
    }
    // Text after the last line feed is a last row; a final line feed adds none.
    if (rowOpen) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}

QString CsvCodec::write(const QList<QStringList>& rows)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList& row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString& cell : row) {
            if (cell.contains(separator) || cell.contains(quote) || cell.contains(lineFeed)) {
                QString escaped = cell;
                escaped.replace(quote, QStringLiteral("\"\""));
                cells.append(quote + escaped + quote);
            } else {
                cells.append(cell);
            }
        }
        lines.append(cells.join(separator));
    }
    return lines.join(lineFeed);
}
