// The Win32 window at report-history size, under Wine: setting 64 MiB into a multi-line box,
// a key typed into a box holding one line of 2 MB, an append with its save at 64 MiB of
// history, and the start-up of the window with 2 x 32 MiB of history, each beside a baseline
// measured in the same run (a plain read of the bytes from a file, the same key typed into the
// same bytes in short lines, a plain write and replace of the file, reading the two files
// alone).
//   win32_window_bench [rounds]   prints "<figure> <median ms>" lines

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/program/startup.h"
#include "shell/win32/gbk_edit_box.h"
#include "shell/win32/main_window.h"
#include "shell/win32/ui_thread.h"
#include "win32_bench_files.h"

namespace zerlith {
namespace {

using bench::history_of;
using bench::kMiB;
using bench::median_ms;
using bench::print;
using bench::read_file;
using bench::write_file;

// The window's box changes saved into the data files, as the program wires them.
void save_on_change(MainWindow& window, DataFileState& state) {
    ViewOperations& view = window.view();
    window.set_handlers({
        .box_changed =
            [&view, &state](Control box, const Text& text, const TextChange& change) {
                state.save_on_change(view, box, text, change);
            },
        .delay_picked = nullptr,
        .destroyed = nullptr,
    });
}

void paint_now(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Domain-like words of eight bytes, each followed by `separator` (two bytes), up to `size`.
Text words_of(std::size_t size, const char* separator) {
    Text text;
    text.reserve(size + 16);
    for (unsigned i = 0; text.size() < size; ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "w%03u.com%s", i % 1000, separator);
        text += word;
    }
    return text;
}

// One key typed into the middle of a box holding `text`, and the box painted.
double typed_key_ms(int rounds, HWND box_window, GbkEditBox& box, const Text& text) {
    box.set_text(text);
    box.set_selection(text.size() / 2, text.size() / 2);
    SetFocus(box_window);
    paint_now(box_window);
    return median_ms(rounds, [&] {
        SendMessageW(box_window, WM_CHAR, L'x', 1);
        paint_now(box_window);
    });
}

}  // namespace
}  // namespace zerlith

int main(int argc, char** argv) {
    using namespace zerlith;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const Text history = history_of(64 * kMiB);
    const std::string folder = bench::temporary_folder("zerlith_bench");
    const std::string pr_file = folder + "\\data\\pr.txt";

    UiThread ui;
    DataFiles files;
    DataFileState state(files);
    MainWindow window(ui, &state);
    if (!window.built()) {
        std::fputs("the window could not be built\n", stderr);
        return 1;
    }
    ViewOperations& view = window.view();
    save_on_change(window, state);
    window.show_centred();
    HWND pr_box = window.control(Control::pr编辑框);
    GbkEditBox* box = GbkEditBox::of(pr_box);

    // Setting 64 MiB into a box as start-up does, the text moved in (no handler: the window's
    // events are not live yet), beside reading as many bytes from a file.
    write_file(pr_file, history);
    Text copy;
    print("read 64 MiB from a file (baseline)",
          median_ms(rounds, [&] { copy = read_file(pr_file); }));
    print("set 64 MiB into a box and paint it", median_ms(
                                                    rounds,
                                                    [&] {
                                                        box->set_text(std::move(copy));
                                                        paint_now(pr_box);
                                                    },
                                                    [&] { copy = history; }));

    // A key typed into the middle of 2 MB, in a box of 多行域名编辑框's size whose changes go
    // nowhere: the bytes as one line (blank-separated words) beside the same in short lines.
    HWND typing_window = GbkEditBox::create(window.window(), 0x7F00, 188, 8, 175, 312);
    GbkEditBox* typing_box = GbkEditBox::of(typing_window);
    print("a key typed into 2 MB of 10-byte lines (baseline)",
          typed_key_ms(rounds, typing_window, *typing_box, words_of(2 * kMiB, "\r\n")));
    print("a key typed into a 2 MB line",
          typed_key_ms(rounds, typing_window, *typing_box, words_of(2 * kMiB, "  ")));
    DestroyWindow(typing_window);

    // An append with its save: the box holds 64 MiB, pr.txt the same.
    state.build_data_paths(folder);
    window.make_events_live();
    view.set_control_text(Control::pr编辑框, history);
    const Text block = history_of(1);
    print("write and replace 64 MiB (baseline)", median_ms(rounds, [&] {
              write_file(folder + "\\data\\plain.tmp", box->text());
              MoveFileExA((folder + "\\data\\plain.tmp").c_str(),
                          (folder + "\\data\\plain.txt").c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
          }));
    print("append with its save at 64 MiB", median_ms(rounds, [&] {
              view.append_to_edit_box(Control::pr编辑框, block);
              paint_now(pr_box);
          }));
    std::printf("(pr.txt holds %zu bytes, the box %zu)\n", read_file(pr_file).size(),
                box->text().size());

    // Start-up: the window built hidden, filled from 2 x 32 MiB of history, shown and painted.
    const Text half = history_of(32 * kMiB);
    write_file(folder + "\\data\\pr.txt", half);
    write_file(folder + "\\data\\pr2.txt", half);
    write_file(folder + "\\data\\url.txt", "www.example.com\r\n");
    print("read the two 32 MiB files (baseline)", median_ms(rounds, [&] {
              copy = read_file(folder + "\\data\\pr.txt");
              copy = read_file(folder + "\\data\\pr2.txt");
          }));
    const auto start_up = [&] {
        DataFiles round_files;
        DataFileState round_state(round_files);
        MainWindow started(ui, &round_state);
        save_on_change(started, round_state);
        started.make_events_live();
        run_window_created_sequence(started.view(), round_state, folder);
        started.show_centred();
        paint_now(started.window());
    };
    print("start-up with 2 x 32 MiB of history", median_ms(rounds, start_up));
    write_file(folder + "\\data\\pr.txt", "");
    write_file(folder + "\\data\\pr2.txt", "");
    print("start-up with empty histories", median_ms(rounds, start_up));

    for (const char* name : {"pr.txt", "pr2.txt", "url.txt", "plain.txt", "kavrin.txt"})
        DeleteFileA((folder + "\\data\\" + name).c_str());
    RemoveDirectoryA((folder + "\\data").c_str());
    RemoveDirectoryA(folder.c_str());
    return 0;
}
