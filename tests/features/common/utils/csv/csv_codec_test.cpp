/*
 * Checks the CSV reader and writer. A table of named texts is parsed and compared row by row, and
 * the writer is held to exact output strings. A mixed table is then written and read back to the
 * same rows. The cases pin down how this codec treats the format: only line feeds end rows,
 * carriage returns stay in cells, and a quote opens a quoted cell only as a cell's first
 * character.
 */
#include "features/common/utils/csv_codec.h"

#include <gtest/gtest.h>

namespace
{

using Rows = QList<QStringList>;

// One parse case; name is also the gtest test-name suffix and the printed form, so it must stay
// letters and digits only.
struct ParseCase {
    const char* name;
    QString text;
    Rows rows;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class CsvParse : public testing::TestWithParam<ParseCase>
{
};

} // namespace

TEST_P(CsvParse, SplitsRowsAndCells)
{
    EXPECT_EQ(CsvCodec::parse(GetParam().text), GetParam().rows);
}

// A trailing line feed ends the last row without starting another, yet a blank line before it
// still gives a row of one empty cell; a lone "\n" gives one such row and "" gives none. Carriage
// return is no separator, so CRLF leaves "\r" on each row's last cell, even after a closing quote.
// Inside a cell a quote is kept as text, text after a closing quote is joined on, and a quote
// never closed is kept literally up to the next comma.
INSTANTIATE_TEST_SUITE_P(
    Texts, CsvParse,
    testing::Values(ParseCase{"Plain", "h1,h2\nA,x", {{"h1", "h2"}, {"A", "x"}}},
                    ParseCase{"FinalLineFeedAddsNoRow", "h\nA,x\n", {{"h"}, {"A", "x"}}},
                    ParseCase{"BlankLineIsOneEmptyCell", "h\n\nA,x", {{"h"}, {""}, {"A", "x"}}},
                    ParseCase{"BlankLineAtTheEnd", "h\nA\n\n", {{"h"}, {"A"}, {""}}}, ParseCase{"EmptyText", "", {}},
                    ParseCase{"OnlyALineFeed", "\n", {{""}}},
                    ParseCase{"EmptyCells", ",\n,,", {{"", ""}, {"", "", ""}}},
                    ParseCase{"QuotedSeparatorQuoteAndLineFeed",
                              "\"a,b\",\"say \"\"hi\"\"\",\"l1\nl2\"\nz",
                              {{"a,b", "say \"hi\"", "l1\nl2"}, {"z"}}},
                    ParseCase{"EmptyQuotedCell", "\"\",x", {{"", "x"}}},
                    ParseCase{"CrLfStaysOnTheLastCell", "h1,h2\r\nA,x\r\n", {{"h1", "h2\r"}, {"A", "x\r"}}},
                    ParseCase{"CrLfAfterAQuotedCell", "\"A\",\"x\"\r\n", {{"A", "x\r"}}},
                    ParseCase{"QuoteInsideAnUnquotedCell", "ab\"c,d", {{"ab\"c", "d"}}},
                    ParseCase{"TextAfterTheClosingQuote", "\"ab\"c,d", {{"abc", "d"}}},
                    ParseCase{"QuoteNeverClosedIsText", "\"abc,d\nx", {{"\"abc", "d"}, {"x"}}},
                    ParseCase{"NumbersStayText", "007,1.50,-0", {{"007", "1.50", "-0"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvCodec, WritesQuotingOnlyWhereNeeded)
{
    // Spaces and leading zeros need no quoting, so these cells are written bare.
    EXPECT_EQ(CsvCodec::write({{"Sensor name", "Athlete ID"}, {"A1", "007"}}), "Sensor name,Athlete ID\nA1,007");
    // Only a comma, a quote or a line feed forces quoting, with inner quotes doubled; a space or a
    // carriage return does not.
    EXPECT_EQ(CsvCodec::write({{"a,b", "say \"hi\"", "l1\nl2", "plain space", "cr\r"}}),
              "\"a,b\",\"say \"\"hi\"\"\",\"l1\nl2\",plain space,cr\r");
    // No rows give an empty text.
    EXPECT_EQ(CsvCodec::write({}), "");
    // Rows are joined by line feeds with none after the last, so a row of one empty cell becomes
    // an empty line.
    EXPECT_EQ(CsvCodec::write({{""}, {"x"}}), "\nx");
}

TEST(CsvCodec, ReadsBackWhatItWrites)
{
    // Covers a separator, quotes, an empty cell next to a quoted one, a line feed inside a cell,
    // non-ASCII letters and a number that must stay text.
    const Rows rows{{"Sensor name", "Athlete ID"},
                    {"007", "a,b"},
                    {"\"quoted\"", "line\nbreak"},
                    {"", "\"\""},
                    {QStringLiteral(u"\u00c4\u00df"), "1.50"}};
    EXPECT_EQ(CsvCodec::parse(CsvCodec::write(rows)), rows);
}
