#pragma once
// Where the program file lies, and the process's current directory: Linux in
// program_location_linux.cpp, Windows in program_location_windows.cpp.

#include "lookups/text.h"

namespace zerlith {

// The full path of the running program file; empty when the platform cannot tell it.
Text program_file_path();

// The folder that holds the program file at `program_path`, cut by this platform's rule for
// its paths: "/" for a program in the root folder, empty when the path names no folder.
Text folder_of_program_file(const Text& program_path);

// Makes the folder of the running program file the current directory; false when it cannot.
bool make_program_folder_current();

// The process's current directory as the platform reports it; empty when it cannot be had.
Text current_directory();

// Makes `folder` the process's current directory; false when it cannot be.
bool make_current_directory(const Text& folder);

}  // namespace zerlith
