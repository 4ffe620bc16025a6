#pragma once
// A report history as the single-domain and batch runs leave it in their boxes: per domain a
// header, nine report lines and a footer, CR LF line ends, GBK.

#include <random>
#include <string>
#include <vector>

#include "lookups/gbk_conversion.h"
#include "lookups/text.h"

namespace zerlith::bench {

inline Text report_history(std::size_t bytes, unsigned seed = 7) {
    const char* const labels[] = {"PR",       "百度权重", "百度快照", "百度收录", "谷歌收录",
                                  "搜搜收录", "雅虎外链", "百度外链", "谷歌外链"};
    std::vector<Text> label_texts;
    for (const char* label : labels)
        label_texts.push_back(system_text(std::string(" ") + label + "："));
    const Text header = system_text("=== example.com 查询结果 ===\r\n");
    const Text footer = system_text("=== 查询完成 ===\r\n");
    Text text;
    text.reserve(bytes + 512);
    std::mt19937 random(seed);
    while (text.size() < bytes) {
        text += header;
        for (const Text& label : label_texts)
            text += label + std::to_string(random() % 1000000) + "\r\n";
        text += footer;
    }
    text.resize(bytes);
    return text;
}

}  // namespace zerlith::bench
