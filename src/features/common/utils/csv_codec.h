#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Quote-aware CSV text of rows of text cells: "," between cells, "\n" between rows, a cell in
// double quotes may hold ",", "\n" and doubled quotes. Cells are always text (no number
// conversion, so "007" stays "007").
//   parse("a,\"b,c\"\n\"say \"\"hi\"\"\",d") == {{"a", "b,c"}, {"say \"hi\"", "d"}}
class CsvCodec final
{
public:
    // One line feed after the last row adds no row; an empty line is a row with one empty cell;
    // empty text has no rows. Quotes that break the rules are kept as they come: text after a
    // closing quote is appended to the cell, and a quote that is never closed is plain text.
    // A CR before a line feed stays at the end of the row's last cell.
    static QList<QStringList> parse(const QString& text);
    // Quotes a cell only when it holds ",", a double quote or a line feed; no line feed after
    // the last row.
    static QString write(const QList<QStringList>& rows);
};
