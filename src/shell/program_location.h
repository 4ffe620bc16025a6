#pragma once
// Where the program file lies, and the process's current directory. Linux here; another
// platform puts its own file beside program_location_linux.cpp.

#include "lookups/text.h"

namespace zerlith {

// The character between the folders of a path.
char path_separator();

// The full path of the running program file; empty when the platform cannot tell it.
Text program_file_path();

// The process's current directory as the platform reports it; empty when it cannot be had.
Text current_directory();

// Makes `folder` the process's current directory; false when it cannot be.
bool make_current_directory(const Text& folder);

}  // namespace zerlith
