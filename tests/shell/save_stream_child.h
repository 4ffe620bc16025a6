#pragma once
// The modes of save_stream_child that both builds have; each build's main
// (save_stream_child_posix.cpp, save_stream_child_windows.cpp) adds its own.

#include <string>
#include <vector>

namespace zerlith::testing {

// Runs the mode `arguments` name (the program's name first): "stream", "appends" or
// "history" with <file> <seed>, each saving until it is killed. Gives the status to end with:
// 2 when a save failed, 1 when the arguments name none of these modes.
int run_save_stream_mode(const std::vector<std::string>& arguments);

// One line on standard output, there whole before anything that follows it happens.
void report_line(const std::string& line);

}  // namespace zerlith::testing
