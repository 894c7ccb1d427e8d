#include "features/main/data/utils/is_firmware_version_higher.h"
#include "features/main/data/utils/sanitize_sensor_name.h"

#include <gtest/gtest.h>

TEST(SanitizeSensorName, CleansProductStrings)
{
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"  Tavrick_ab-12  ", "AB12"},
        {"Tavrick_x_Tavrick_y", "XTAVRICKY"}, // only the first occurrence goes
        {"tavrick_5", "TAVRICK5"},            // letter case must match exactly
        {"ab Tavrick_cd", "ABCD"},            // removed wherever it stands
        {" \t-_.,;!  ", ""},
        {"", ""},
        {"\tTavrick_0042\n", "0042"},
        {"Tavrick_ÄÖü9", "9"}, // non-ASCII letters are not kept
        {"Tavrick", "TAVRICK"},
        {"Tavr ick_1", "TAVRICK1"}, // trimming happens first, inner blanks are not trimmed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(sanitizeSensorName(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}

TEST(IsFirmwareVersionHigher, ComparesPartsAsNumbers)
{
    const struct {
        const char* first;
        const char* second;
        bool expected;
    } cases[] = {
        {"0.16.1", "0.15.9", true},
        {"0.16.1", "0.16.1", false},
        {"0.9.0", "0.16.0", false},
        {"0.16.0", "0.9.0", true},
        {"1.2", "1.2.0", false},
        {"1.2.1", "1.2", true},
        {"unknown", "0.0.0", false},
        {"0.0.1", "unknown", true},
        {"a.0.0", "0.0.0", false},    // hex letters without 0x count as 0
        {"0x10.0.0", "15.0.0", true}, // 0x10 is 16
        {"0xA.0.0", "9.0.0", true},
        {" 2 .0.0", "1.0.0", true}, // white space around a part
        {"+2.0.0", "1.0.0", true},
        {"-1.0.0", "0.0.0", false},
        {"0.0.0", "-1.0.0", true},
        {"1.2.3.9", "1.2.3", false}, // parts after the third are ignored
        {"1.2.3", "1.2.3.9", false},
        {"1..3", "1.0.2", true},    // an empty part counts as 0
        {"1.2x.0", "1.1.0", false}, // malformed part counts as 0
        {"9223372036854775807.0.0", "1.0.0", true},
        {"9223372036854775808.0.0", "1.0.0", false}, // overflow counts as 0
        {"0x8000000000000000.0.0", "1.0.0", false},
        {"-9223372036854775808.0.0", "0.0.0", false},
        {"0x.1.0", "0.0.0", true}, // a bare 0x counts as 0
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
        EXPECT_EQ(isFirmwareVersionHigher(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), c.expected);
    }
}
