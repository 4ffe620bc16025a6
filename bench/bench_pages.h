#pragma once
// The pages the lookup benchmarks serve: realistic 200 KB search-result pages, one per
// lookup, each with the piece its lookup looks for near the end.

#include <cstddef>
#include <string>
#include <string_view>

#include "lookups/gbk_conversion.h"
#include "lookups/lookup_table.h"
#include "lookups/text.h"

namespace zerlith {

inline const Text kDomain = "example.com";

inline constexpr std::size_t kPageBytes = 200 * 1024;

// A search-result page: many result entries, the looked-for piece near the end.
inline std::string result_page(std::string_view piece_utf8, bool utf8) {
    const std::string entry =
        "<div class=\"result\"><h3><a href=\"http://www.example.com/news/2011/0506/page.html\">"
        "网站权重 收录 快照 综合分析 示例标题</a></h3><p class=\"c\">这是一段结果描述，包含"
        "<em>关键词</em>、日期 2011-5-6 和数字 12,345，<strong>重点</strong>。</p>"
        "<span class=\"g\">www.example.com/news/ 58K 2011-5-6</span></div>\r\n";
    const std::string entry_bytes = utf8 ? entry : system_text(entry);
    std::string page = "<html><head><title>results</title></head><body>\r\n";
    while (page.size() < kPageBytes - 1024)
        page += entry_bytes;
    page += utf8 ? std::string(piece_utf8) : system_text(piece_utf8);
    page += "\r\n</body></html>\r\n";
    return page;
}

// The piece each lookup finds, in table order.
inline const char* const kPieces[kLookupCount] = {
    "<img src=\"../img/pr/6\r\n\">",
    "example.com 的百度权重值为5，累计找到 1200 个关键词",
    "<b>example.com</b>/ 2011-5-6 </span>",
    "找到相关结果数约12,345个",
    "找到约 1,230 条结果",
    "搜索到约 5,678 项结果",
    "<strong>4321</strong>",
    "找到相关结果约 987 个",
    "获得约 6,543 条结果",
};

inline std::string page_for(std::size_t row) {
    return result_page(kPieces[row], lookup_table()[row].decoding == Decoding::Utf8ToGbk);
}

}  // namespace zerlith
