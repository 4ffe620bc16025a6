#pragma once
// The test's scratch folder and its files through each platform's own calls, with one face
// for the cases that both builds run: ScratchFolder, path_in, create_folder, exists,
// remove_tree, read_file, write_file, names_in, copy_program, program_file_name and
// helper_program (a program built beside the test).

#if defined(_WIN32)
#include "support/files_windows.h"
#else
#include "support/temp_folder.h"
#endif

namespace zerlith::testing {

#if defined(_WIN32)
using ScratchFolder = WindowsTempFolder;
#else
using ScratchFolder = TempFolder;
#endif

}  // namespace zerlith::testing
