#pragma once
// The life of the process around the main window on Windows: the program's folder made
// current, the release step registered, the window built hidden and filled, shown centred,
// the message loop, the exit page when the window goes, the release step and the end.

namespace zerlith {

// Runs the program and ends the process with the loop's status; never returns.
[[noreturn]] void run_program();

}  // namespace zerlith
