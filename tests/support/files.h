#pragma once
// The tests' files one way on both builds, paths held as UTF-8: TempFolder (a fresh folder,
// `folder / name` a path in it), path_in, create_folder, write_file, read_file, names_in,
// copy_program, program_file_name and helper_program (a program built beside the test). POSIX:
// temp_folder.h; Windows: files_windows.h, through the wide calls.

#if defined(_WIN32)
#include "support/files_windows.h"
#else
#include "support/temp_folder.h"
#endif
