/*
 * Builds the window's texts once, as a static, on the first call. Each Chinese text passes through
 * system_text. The delay items are plain digits and are stored as written.
 */
#include "shell/model/window_texts.h"

#include "lookups/gbk_conversion.h"

namespace zerlith {

const WindowTexts& window_texts() {
    // tips[i] belongs to kTipControls[i], because start-up indexes the tips by the position of
    // each control in that table. Both hold ten entries, so adding a tip means adding its control
    // at the same place. The sixth and seventh tips are the same text, for 延时组合框 and 标签1.
    static const WindowTexts texts{
        .title = system_text("网站权重 收录 快照 综合分析 批量分析 工具 ZerlithV3.1"),
        .domain_label = system_text("域名"),
        .delay_label = system_text("多行查询延时"),
        .pr_button = system_text("开始查询分析"),
        .batch_button = system_text("开始多行查询分析"),
        .delay_items = {"1000", "2000", "3000", "4000", "5000", "6000", "7000", "8000", "9000",
                        "10000"},
        .domain_changed = system_text("单行域名被修改"),
        .copied_text = system_text("复制成功！"),
        .copied_title = system_text("复制成功提示 "),
        .copy_failed_text = system_text("复制失败！"),
        .copy_failed_title = system_text("复制失败提示 "),
        .domain_list_changed = system_text("多行域名被修改"),
        .delay_changed = system_text("延时配制被修改"),
        .started = system_text("软件启动完成"),
        .histories_not_held = system_text(
            "下列历史文件太大，内存装不下，其框本次为空；本次运行不会保存它们，文件保持原样："),
        .tips =
            {
                system_text("这单行查询的历史都会保存在这里"),
                system_text("多行查询的历史都会保存在这里"),
                system_text("点击进行单行查询"),
                system_text("输入单行查询的域名"),
                system_text("输入多行域名进行查询\r\n\r\n一行一个"),
                system_text("查询延时，多行查询时有用"),
                system_text("查询延时，多行查询时有用"),
                system_text("点击进行多行查询"),
                system_text("软件官方介绍"),
                system_text("软件当前的运行状态，就显示在这里！"),
            },
    };
    return texts;
}

}  // namespace zerlith
