#pragma once
// What makes a save last: the flushes that put a file's bytes and a folder's entries on the
// disk, and the stamp that tells later whether anyone has written the file since.

#include <sys/stat.h>

#include <optional>
#include <string>

#include "shell/data_files/data_file_access.h"

namespace zerlith {

FileStamp stamp_of(const struct stat& status);

// The stamp of the file open on `descriptor` now; nullopt when the system does not tell it.
std::optional<FileStamp> stamp_of_open_file(int descriptor);

// Puts the file's data, and what is needed to read it back (its size), on the disk.
bool flush_file_data(int descriptor);

// Puts the file's data and all its status (owner, mode, times) on the disk.
bool flush_whole_file(int descriptor);

// Puts the entries of the folder that holds `path` on the disk, so that a rename into it
// survives a power cut.
bool flush_folder_of(const std::string& path);

}  // namespace zerlith
