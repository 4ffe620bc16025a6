// The reader of the report histories over a table of histories as the runs and the users leave
// them, each fed whole and in pieces of several sizes, against the rows and skips expected.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "lookups/gbk_conversion.h"
#include "report/gbk_to_utf8.h"
#include "report/history_reader.h"

namespace zerlith {
namespace {

using Values = std::array<std::string, kLookupCount>;
constexpr std::array<const char*, kLookupCount> kNames = {"PR",       "百度权重", "百度快照",
                                                          "百度收录", "谷歌收录", "搜搜收录",
                                                          "雅虎外链", "百度外链", "谷歌外链"};

// The nine report lines as a run appends them (UTF-8 here, GBK in the history).
std::string report_lines(const Values& values) {
    std::string lines;
    for (std::size_t i = 0; i < kLookupCount; ++i)
        lines += std::string(" ") + kNames[i] + "：" + values[i] +
                 (i + 1 == kLookupCount ? "\r\n\r\n" : "\r\n");
    return lines;
}
std::string batch_block(const std::string& domain, const Values& values) {
    return " 域名： " + domain + "\r\n\r\n" + report_lines(values) +
           " =====   报告完毕  =====\r\n\r\n";
}
std::string single_block(const std::string& domain, const Values& values) {
    return " 全面分析 " + domain + "\r\n\r\n" + report_lines(values) +
           " =====   打完收工  =====\r\n\r\n";
}
const std::string kRunFooter = " =====   打完收工  =====\r\n\r\n";

Values numbers(int base) {
    Values values;
    for (std::size_t i = 0; i < kLookupCount; ++i)
        values[i] = std::to_string(base + static_cast<int>(i));
    return values;
}
Values with(Values values, std::size_t metric, std::string value) {
    values[metric] = std::move(value);
    return values;
}

struct ExpectedRow {
    std::uint32_t run;
    std::uint32_t order;
    std::string domain;
    Values values;
};

struct Case {
    const char* name;
    std::vector<std::string> histories;  // GBK
    std::vector<ExpectedRow> rows;
    std::array<std::size_t, kSkipKindCount>
        skips;  // cut off, stray, missing, unfinished, too large
};

std::string gbk(const std::string& utf8) {
    return system_text(utf8);
}

// `text` with its first `placeholder` replaced by bytes that no UTF-8 source text can give.
std::string with_bytes(std::string text, const std::string& placeholder, const std::string& bytes) {
    return text.replace(text.find(placeholder), placeholder.size(), bytes);
}

std::vector<Case> cases() {
    const Values fallbacks = {"0", "超时", "首页不在前十", "0", "0", "0", "0", "0", "0"};
    std::vector<Case> table;
    table.push_back(
        {"clean batch runs",
         {gbk(batch_block("a.com", numbers(1)) + batch_block("b.cn", numbers(2)) + kRunFooter +
              batch_block("a.com", numbers(3)) + kRunFooter)},
         {{1, 1, "a.com", numbers(1)}, {1, 2, "b.cn", numbers(2)}, {2, 1, "a.com", numbers(3)}},
         {0, 0, 0, 0, 0}});
    table.push_back({"fallback values and a Chinese domain",
                     {gbk(batch_block("中文域名.cn", fallbacks) + kRunFooter)},
                     {{1, 1, "中文域名.cn", fallbacks}},
                     {0, 0, 0, 0, 0}});
    // A line typed between blocks, one between a header and its first label, a deleted label
    // line, and a block appended after typed text that had no line end.
    std::string deleted = batch_block("b.cn", numbers(2));
    deleted.erase(deleted.find(" 百度快照"), std::string(" 百度快照：4\r\n").size());
    table.push_back({"edited",
                     {gbk("my notes\r\n" + batch_block("a.com", numbers(1)) + "typed here\r\n" +
                          " 域名： c.com\r\n\r\nand here\r\n" + report_lines(numbers(5)) +
                          " =====   报告完毕  =====\r\n\r\n" + deleted + "no line end" +
                          batch_block("d.org", numbers(7)) + kRunFooter)},
                     {{1, 1, "a.com", numbers(1)},
                      {1, 2, "c.com", numbers(5)},
                      {1, 3, "b.cn", with(numbers(2), 2, "")},
                      {1, 4, "d.org", numbers(7)}},
                     {0, 4, 1, 0, 0}});
    // A block cut off by the end of the program during a run, then a new run; and a history
    // that ends inside a block without a run footer.
    std::string cut = batch_block("b.cn", numbers(2));
    cut.resize(cut.find(" 百度收录"));
    table.push_back({"cut short",
                     {gbk(batch_block("a.com", numbers(1)) + cut +
                          batch_block("a.com", numbers(3)) + batch_block("b.cn", numbers(4)) +
                          kRunFooter + batch_block("a.com", numbers(5)) + cut)},
                     {{1, 1, "a.com", numbers(1)},
                      {2, 1, "a.com", numbers(3)},
                      {2, 2, "b.cn", numbers(4)},
                      {3, 1, "a.com", numbers(5)}},
                     {2, 0, 0, 0, 0}});
    table.push_back({"a run without its footer at the end",
                     {gbk(batch_block("a.com", numbers(1)) + batch_block("b.cn", numbers(2)))},
                     {{1, 1, "a.com", numbers(1)}, {1, 2, "b.cn", numbers(2)}},
                     {0, 0, 0, 1, 0}});
    // Lazy groups that took line ends, and a lone LF, which ends no line.
    const Values broken =
        with(with(with(numbers(1), 1, "3\r\n</a>，累\r\n\r\nx"), 8, "9\r\nmore"), 2, "a\nb");
    table.push_back({"line breaks in values",
                     {gbk(batch_block("a.com", broken) + kRunFooter)},
                     {{1, 1, "a.com", broken}},
                     {0, 0, 0, 0, 0}});
    // A block as a run writes it, but for a lone LF and a lone CR just before line ends: the
    // block whole and its lines one by one keep the same values.
    const Values lone = with(with(numbers(1), 0, "a\n"), 8, "x\r");
    table.push_back({"a lone LF or CR before a line end",
                     {gbk(batch_block("a.com", lone) + kRunFooter)},
                     {{1, 1, "a.com", lone}},
                     {0, 0, 0, 0, 0}});
    // The single history and a batch history with a single block pasted into it.
    table.push_back({"mixed single and batch",
                     {gbk(single_block("s.com", numbers(1)) + single_block("t.com", fallbacks)),
                      gbk(batch_block("a.com", numbers(2)) + single_block("s.com", numbers(3)) +
                          batch_block("b.cn", numbers(4)) + kRunFooter)},
                     {{1, 1, "s.com", numbers(1)},
                      {2, 1, "t.com", fallbacks},
                      {3, 1, "a.com", numbers(2)},
                      {4, 1, "s.com", numbers(3)},
                      {5, 1, "b.cn", numbers(4)}},
                     {0, 0, 0, 1, 0}});
    // Bytes that are not GBK in a domain and a value; the text ends at a zero byte, as the
    // main program shows it, and 0x1A as a second byte does not end it.
    table.push_back(
        {"not GBK, and the end of the text",
         {gbk(" 域名： x") + "\xFF\xFF" +
          with_bytes(gbk(".com\r\n\r\n" + report_lines(with(numbers(1), 0, "@@"))), "@@",
                     "\xA1\x1A") +
          gbk(" =====   报告完毕  =====\r\n\r\n" + batch_block("b.cn", numbers(2))) +
          std::string(1, '\0') + gbk(batch_block("c.cn", numbers(3)) + kRunFooter)},
         {{1, 1, "x\xEF\xBF\xBD\xEF\xBF\xBD.com", with(numbers(1), 0, "\xEF\xBF\xBD\x1A")},
          {1, 2, "b.cn", numbers(2)}},
         {0, 0, 0, 1, 0}});
    table.push_back({"empty and footer-only histories",
                     {"", gbk(kRunFooter + "\r\n" + kRunFooter)},
                     {},
                     {0, 0, 0, 0, 0}});
    return table;
}

// The history read with each history cut into pieces of `piece` bytes (0: whole).
ReportHistory read(const std::vector<std::string>& histories, std::size_t piece) {
    ReportHistory history;
    HistoryReader reader(history, 0);
    for (const std::string& text : histories) {
        reader.begin_history();
        const std::size_t step = piece == 0 ? text.size() + 1 : piece;
        for (std::size_t at = 0; at < text.size(); at += step)
            reader.feed(std::string_view(text).substr(at, step));
        reader.end_history();
    }
    return history;
}

TEST(HistoryReader, TakesTheRowsOfEveryHistoryAndCountsWhatItSkips) {
    for (const Case& c : cases()) {
        for (const std::size_t piece :
             {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const ReportHistory history = read(c.histories, piece);
            GbkToUtf8 converter;
            ASSERT_EQ(history.rows().size(), c.rows.size());
            for (std::size_t r = 0; r < c.rows.size(); ++r) {
                const ReportRow& row = history.rows()[r];
                const ExpectedRow& expected = c.rows[r];
                EXPECT_EQ(row.run, expected.run) << "row " << r;
                EXPECT_EQ(row.order, expected.order) << "row " << r;
                EXPECT_EQ(converter.convert(history.text(row.domain)), expected.domain)
                    << "row " << r;
                for (std::size_t m = 0; m < kLookupCount; ++m)
                    EXPECT_EQ(converter.convert(history.text(row.values[m])), expected.values[m])
                        << "row " << r << ", " << kNames[m];
            }
            for (std::size_t kind = 0; kind < kSkipKindCount; ++kind)
                EXPECT_EQ(history.skipped(static_cast<SkipKind>(kind)), c.skips[kind])
                    << "skip kind " << kind;
        }
    }
}

TEST(HistoryReader, NamesTheLinesItSkipped) {
    const ReportHistory history = read({gbk("typed\r\n" + batch_block("a.com", numbers(1))),
                                        gbk(kRunFooter + " 域名： b.cn\r\n\r\n")},
                                       0);
    std::vector<std::tuple<SkipKind, std::uint32_t, std::uint64_t>> places;
    for (const SkipPlace& place : history.skip_places())
        places.emplace_back(place.kind, place.history, place.line);
    const std::vector<std::tuple<SkipKind, std::uint32_t, std::uint64_t>> expected = {
        {SkipKind::stray_line, 0, 1},
        {SkipKind::unfinished_run, 0, 15},
        {SkipKind::cut_off_block, 1, 3}};
    EXPECT_EQ(places, expected);
}

TEST(GbkToUtf8, ConvertsEveryCharacterAndReplacesWhatIsNoCharacter) {
    GbkToUtf8 converter;
    EXPECT_EQ(converter.convert(gbk("百度权重：超时 abc，！")), "百度权重：超时 abc，！");
    EXPECT_EQ(converter.replaced_bytes(), 0u);
    EXPECT_EQ(converter.convert("a\xFF"
                                "b\x81"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(converter.replaced_bytes(), 2u);
}

}  // namespace
}  // namespace zerlith
