// Which report values a chart plots, and as what number.
#include <gtest/gtest.h>

#include <string>

#include "lookups/gbk_conversion.h"
#include "report/domain_histories.h"

namespace zerlith {
namespace {

// Each value goes through system_text first, so plotted_number sees the bytes a history holds. The
// table shows that only plain digits, with at most one point that has a digit on each side, are
// plotted. Blanks and a line end around the digits are dropped, and leading zeros go ("007" gives
// "7"), but "1.50" keeps its trailing zero.
TEST(PlottedNumber, DigitsWithOnePointArePlottedAndNothingElse) {
    struct Case {
        std::string value;   // UTF-8
        const char* number;  // nullptr: a gap
    };
    const Case cases[] = {
        {"3", "3"},         {"0", "0"},
        {"007", "7"},       {" 12345 \r\n", "12345"},
        {"1.50", "1.50"},   {"0.5", "0.5"},
        {"超时", nullptr},  {"首页不在前十", nullptr},
        {"", nullptr},      {"2012-1-1", nullptr},
        {"1.", nullptr},    {".5", nullptr},
        {"1.2.3", nullptr}, {"12万", nullptr},
        {"-3", nullptr},    {"1,234", nullptr},
    };
    for (const Case& c : cases) {
        std::string number = "unchanged";
        const bool plotted = plotted_number(system_text(c.value), number);
        EXPECT_EQ(plotted, c.number != nullptr) << c.value;
        if (c.number != nullptr) {
            EXPECT_EQ(number, c.number) << c.value;
        }
    }
}

}  // namespace
}  // namespace zerlith
