/*
 * Writes one line to `messages` for each skip kind with a nonzero count: the count, that kind's
 * wording, then the kept places of that kind as file name and line. A last line counts the bytes
 * replaced by U+FFFD, when there are any.
 */
#include "report/skip_summary.h"

#include <array>

namespace zerlith {

namespace {

// clang-format off
constexpr std::array<const char*, kSkipKindCount> kWhat = {
    "block(s) cut off before their footer, skipped",
    "line(s) outside any block, skipped",
    "label line(s) missing from blocks, left empty",
    "batch run(s) without their run footer, ended there",
    "history part(s) past what one report can hold, skipped",
};
// clang-format on

const char* file_name(const Text& path) {
    // The name after the last slash or backslash, so "data/pr.txt" gives "pr.txt"; a path with
    // neither is used whole.
    const std::size_t cut = path.find_last_of("/\\");
    return path.c_str() + (cut == Text::npos ? 0 : cut + 1);
}

}  // namespace

void write_skip_summary(const ReportHistory& history, const std::vector<Text>& history_paths,
                        std::size_t replaced_bytes, std::FILE* messages) {
    // `kind` also indexes kWhat, so the wording must stay in SkipKind's order.
    for (std::size_t kind = 0; kind < kSkipKindCount; ++kind) {
        const std::size_t count = history.skipped(static_cast<SkipKind>(kind));
        if (count == 0)
            continue;
        std::fprintf(messages, "%zu %s", count, kWhat[kind]);
        const char* separator = ": ";
        for (const SkipPlace& place : history.skip_places()) {
            if (static_cast<std::size_t>(place.kind) != kind)
                continue;
            std::fprintf(messages, "%s%s line %llu", separator,
                         file_name(history_paths[place.history]),
                         static_cast<unsigned long long>(place.line));
            separator = ", ";
        }
        // Only the kept places were listed, so a count above kPlacesKept ends with ", ..." to mark
        // that places were left out.
        std::fputs(count > ReportHistory::kPlacesKept ? ", ...\n" : "\n", messages);
    }
    if (replaced_bytes > 0)
        std::fprintf(messages, "%zu byte(s) that are not GBK shown as U+FFFD\n", replaced_bytes);
}

}  // namespace zerlith
