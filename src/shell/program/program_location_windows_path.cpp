/*
 * Walks the GBK path left to right, skipping two bytes at every lead byte so that a second byte
 * 0x5C is never taken for a backslash.
 */
#include "shell/program/program_location_windows_path.h"

namespace zerlith {

Text folder_before_last_backslash(const Text& gbk_path) {
    std::size_t last = Text::npos;
    for (std::size_t at = 0; at < gbk_path.size();) {
        if (is_gbk_lead_byte(gbk_path[at])) {
            at += 2;
            continue;
        }
        if (gbk_path[at] == '\\')
            last = at;
        ++at;
    }
    return last == Text::npos ? Text() : gbk_path.substr(0, last);
}

}  // namespace zerlith
