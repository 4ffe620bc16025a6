#pragma once
// The life of the process around the main window: start-up from the program's folder, the
// loop, the exit page when the window goes, the release step and the end of the process.

#include <functional>

namespace zerlith {

class MainWindow;

// Runs the program and ends the process with the loop's status; never returns. The program
// reads no command line, so it takes none. `shown`, if given, is called once the window is
// shown (the shutdown tests drive the window from it).
[[noreturn]] void run_program(const std::function<void(MainWindow&)>& shown = {});

}  // namespace zerlith
