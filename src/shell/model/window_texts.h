#pragma once
// The texts the main window shows, as GBK, made once from the UTF-8 source.

#include <vector>

#include "lookups/text.h"

namespace zerlith {

struct WindowTexts {
    Text title;
    Text domain_label;              // 标签
    Text delay_label;               // 标签1
    Text pr_button;                 // pr按钮
    Text batch_button;              // 多行按钮
    std::vector<Text> delay_items;  // the list of 延时组合框, in its order
    Text domain_changed;            // 状态框 after each change of 域名编辑框
    Text copied_text;
    Text copied_title;
    Text copy_failed_text;
    Text copy_failed_title;
    Text domain_list_changed;  // 状态框 after each save of 多行域名编辑框
    Text delay_changed;        // 状态框 after each pick of a delay
    Text started;              // 状态框 at the end of start-up
    // The message at start-up naming the history files too large to be held, one a line
    // after it.
    Text histories_not_held;
    // The tips given at start-up, in their order: pr编辑框, 多行编辑框, pr按钮, 域名编辑框,
    // 多行域名编辑框, 延时组合框, 标签1, 多行按钮, 简单超文本框1, 状态框.
    std::vector<Text> tips;
};

const WindowTexts& window_texts();

}  // namespace zerlith
