// The lookups' table of cases, pages in and report lines out, run by both builds: each page
// is extracted as it is, and fetched from a loopback server by this platform's HTTP client
// (libcurl on Linux, WinINet on Windows) at the path and query its lookup asks for. Both
// builds compare with the same lines.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "lookups/lookup_procedure.h"
#include "lookups/lookups.h"
#include "support/gbk.h"
#include "support/loopback_http_server.h"
#include "support/service_pages.h"
#ifdef _WIN32
#include "support/under_wine.h"
#endif

namespace zerlith {
namespace {

using namespace std::string_literals;
using testing::gbk;
using testing::gbk_page;
using testing::hex_bytes;
using testing::LoopbackHttpServer;
using testing::utf8_page;

using Row = testing::LookupRow;
using enum testing::LookupRow;

// row selects the lookup's definition in lookup_table(). domain holds raw bytes, and in the last
// two cases it is GBK.
struct LookupCase {
    const char* what;
    Row row;
    std::string domain;
    std::string page;      // as the server sends it
    std::string expected;  // GBK report line
};

// Names the case in test output and in ctest.
void PrintTo(const LookupCase& c, std::ostream* out) {
    *out << c.what;
}

// The request target of the lookup's URL as both clients send it: the path and query, cut
// at the first "#", with a blank as %20.
std::string request_target(const LookupDefinition& lookup, const std::string& domain) {
    std::string url = lookup_url(lookup, domain);
    // With no "#", find gives npos and substr keeps the whole URL.
    url = url.substr(0, url.find('#'));
    std::string target = url.substr(url.find('/', "http://"s.size()));
    std::string sent;
    // Only blanks are escaped; every other byte, including bytes above 0x7F, is sent as it is.
    for (const char c : target)
        sent += c == ' ' ? "%20"s : std::string(1, c);
    return sent;
}

// Used only in the Windows build, to decide whether to skip a case; the other build casts it to
// void to avoid an unused warning.
bool has_bytes_above_7f(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

class LookupCases : public ::testing::TestWithParam<LookupCase> {};

// No network here: the report line is computed directly from the page's bytes.
TEST_P(LookupCases, ThePageAsReceivedGivesTheReportLine) {
    const LookupCase& c = GetParam();
    const LookupDefinition& lookup = lookup_table()[c.row];
    EXPECT_EQ(report_line_from_page(lookup, c.domain, c.page), c.expected) << c.what;
}

TEST_P(LookupCases, ThePageFetchedGivesTheReportLine) {
    const LookupCase& c = GetParam();
    const LookupDefinition& lookup = lookup_table()[c.row];
    // The same target is used both to fetch the page and to check what the server received.
    const std::string target = request_target(lookup, c.domain);
#ifdef _WIN32
    // Only the path, before the first "?", is checked; with no "?" the whole target is checked.
    if (has_bytes_above_7f(target.substr(0, target.find('?')))) {
        ZERLITH_SKIP_UNDER_WINE(
            "Wine's WinINet sends a path holding double-byte characters cut short by one byte "
            "per such character (\"/baidu/\\xB0\\xD9\\xB6\\xC8.com/\" arrives as "
            "\"/baidu/\\xB0\\xD9\\xB6\\xC8.co\"), where Windows sends the bytes as they are; "
            "in the query it sends them whole");
    }
#else
    (void)has_bytes_above_7f;
#endif
    // Every request gets status 200 with the case's page, so the report line depends only on the
    // page.
    LoopbackHttpServer server(testing::always_answer(testing::http_response(200, c.page)));
    const ByteSet page = fetch_page(server.base_url() + target);

    EXPECT_EQ(report_line_from_page(lookup, c.domain, page), c.expected) << c.what;
    const auto requests = server.requests();
    // Exactly one request must arrive, with a target equal byte for byte, "%20" included, to the
    // one computed above.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, target);
}

// Each report line is GBK: a blank, the lookup's name, a full-width colon, the value and CR LF.
// The second Google link lookup adds one more CR LF. When nothing matches, the value is 0 or a
// fixed word for that lookup. The UTF-8 lookups give their fixed word, or 0, for a page that is
// not valid UTF-8. The first match in the page decides, and nothing after a zero byte is searched.
// For the snapshot lookup, the domain goes into the pattern with its dot matching any byte. A
// domain that makes a broken pattern gives that lookup's fixed word.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupCases,
    ::testing::Values(
        LookupCase{"PR digits ending a line", kPR, "a.com",
                   gbk_page("<img src=\"../img/pr/4\r\n\">"), gbk(" PR：4\r\n")},
        LookupCase{"PR digits ending the page text", kPR, "a.com", "x ../img/pr/10",
                   gbk(" PR：10\r\n")},
        LookupCase{"PR digits before .gif are no match", kPR, "a.com",
                   gbk_page("<img src=\"../img/pr/4.gif\">"), gbk(" PR：0\r\n")},
        LookupCase{"百度权重 from a UTF-8 page", k百度权重, "a.com",
                   utf8_page("a.com 的百度权重值为3，累计找到 120 个关键词"),
                   gbk(" 百度权重：3\r\n")},
        LookupCase{"百度权重 page with one stray byte", k百度权重, "a.com",
                   utf8_page("百度权重值为3，累计找到\xff"), gbk(" 百度权重：超时\r\n")},
        LookupCase{"百度权重 page in GBK is not UTF-8", k百度权重, "a.com",
                   gbk_page("百度权重值为3，累计找到"), gbk(" 百度权重：超时\r\n")},
        LookupCase{"百度快照 date after the bold domain", k百度快照, "a.com",
                   gbk_page("<span><b>a.com</b>/ 2011-5-6 </span>"),
                   gbk(" 百度快照：2011-5-6\r\n")},
        LookupCase{"百度快照 deletes full stops too", k百度快照, "a.com",
                   gbk_page("<b>a.com</b>/ 2011.5.6 </span>"), gbk(" 百度快照：201156\r\n")},
        LookupCase{"百度快照 domain dot matches any byte", k百度快照, "a.org",
                   gbk_page("<b>axorg</b> 2011-5-6</span>"), gbk(" 百度快照：2011-5-6\r\n")},
        LookupCase{"百度快照 domain not in bold", k百度快照, "a.com",
                   gbk_page("<b>b.com</b> 2011-5-6</span>"), gbk(" 百度快照：首页不在前十\r\n")},
        LookupCase{"百度快照 unmatched parenthesis in the domain", k百度快照, "a(b.com",
                   gbk_page("<b>a(b.com</b> 2011-5-6</span>"), gbk(" 百度快照：首页不在前十\r\n")},
        LookupCase{"百度快照 unmatched bracket in the domain", k百度快照, "a[b.com",
                   gbk_page("<b>a[b.com</b> 2011-5-6</span>"), gbk(" 百度快照：首页不在前十\r\n")},
        // Plain Boost.Regex backtracks over the a's at the first "<b>" and finds the match
        // in milliseconds; group 1 is then the domain's own group.
        LookupCase{"百度快照 domain that backtracks, found as Boost finds it", k百度快照,
                   "(a|aa)+c",
                   "<b>" + std::string(26, 'a') + std::string(100000, ' ') + "<b>ac</b>x</span>",
                   gbk(" 百度快照：a\r\n")},
        LookupCase{"百度收录 count", k百度收录, "a.com", gbk_page("找到相关结果数约12,345个"),
                   gbk(" 百度收录：12345\r\n")},
        LookupCase{"百度收录 first occurrence decides", k百度收录, "a.com",
                   gbk_page("找到相关结果约7个 ... 找到相关结果约9个"), gbk(" 百度收录：7\r\n")},
        LookupCase{"百度收录 lazy group across a line break keeps CR LF", k百度收录, "a.com",
                   gbk_page("找到相关结果\r\n约 5 个"), gbk(" 百度收录：") + "\r\n5\r\n"},
        LookupCase{"百度收录 约 split across two characters stays", k百度收录, "a.com",
                   gbk("找到相关结果") + hex_bytes("b0 d4 bc b0") + gbk("个"),
                   gbk(" 百度收录：") + hex_bytes("b0 d4 bc b0") + "\r\n"},
        LookupCase{"百度收录 match behind a zero byte is not seen", k百度收录, "a.com",
                   "<html>\0"s + gbk("找到相关结果约5个"), gbk(" 百度收录：0\r\n")},
        LookupCase{"谷歌收录 count with spaces", k谷歌收录, "a.com",
                   gbk_page("找到约 1,230 条结果"), gbk(" 谷歌收录：1230\r\n")},
        LookupCase{"搜搜收录 count", k搜搜收录, "a.com", gbk_page("搜索到约 5,678 项结果"),
                   gbk(" 搜搜收录：5678\r\n")},
        LookupCase{"雅虎外链 count", k雅虎外链, "a.com", gbk_page("共 <strong>321</strong> 条"),
                   gbk(" 雅虎外链：321\r\n")},
        LookupCase{"雅虎外链 empty first strong gives an empty value", k雅虎外链, "a.com",
                   gbk_page("<strong></strong> <strong>5</strong>"), gbk(" 雅虎外链：") + "\r\n"},
        LookupCase{"百度外链 count", k百度外链, "a.com", gbk_page("找到相关结果数约 89 个"),
                   gbk(" 百度外链：89\r\n")},
        LookupCase{"谷歌外链 from a UTF-8 page ends with an empty line", k谷歌外链, "a.com",
                   utf8_page("获得约 1,234 条结果"), gbk(" 谷歌外链：1234\r\n\r\n")},
        LookupCase{"谷歌外链 GBK page is not UTF-8", k谷歌外链, "a.com",
                   gbk_page("获得约 1,234 条结果"), gbk(" 谷歌外链：0\r\n\r\n")},
        LookupCase{"empty page", k谷歌收录, "a.com", "", gbk(" 谷歌收录：0\r\n")},
        LookupCase{"百度权重 of a domain in GBK", k百度权重, gbk("百度.com"),
                   utf8_page("百度.com 的百度权重值为2，累计找到"), gbk(" 百度权重：2\r\n")},
        LookupCase{"百度快照 of a domain in GBK", k百度快照, gbk("中文.cn"),
                   gbk_page("<b>中文.cn</b> 2013-4-5 </span>"), gbk(" 百度快照：2013-4-5\r\n")}));

}  // namespace
}  // namespace zerlith
