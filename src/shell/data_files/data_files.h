#pragma once
// The data files: loading a file whole under the read rule, saving a text over a file, and
// the open-file table that ties the two together.
//
// A load enters its file in the open-file table and leaves it open; only
// close_all_data_files() closes files, every file of the table at once, whoever opened it.
// A save of a file that stands in the table fails: this is how loading a box at start-up,
// whose text change saves the box straight away, never rewrites the file just read.
// The operations exclude one another, so a close of all files falls before a load's open
// or after its read, never between them. Used from any thread.

#include <memory>
#include <mutex>
#include <vector>

#include "lookups/text.h"
#include "shell/data_files/data_file_access.h"

namespace zerlith {

class DataFiles {
  public:
    // The file's text under the read rule; the empty text for an empty path, a missing,
    // read-only or unreadable file. An opened file stays in the open-file table.
    Text load_data_file(const Text& path);

    // Writes the text's bytes over the file, creating it; false, with the file as it was,
    // when the path is empty, the folder is missing, the file stands in the open-file
    // table, or the file cannot be written. Never enters the table.
    bool save_text(const Text& path, const Text& text);

    // Closes every file of the open-file table and empties it.
    void close_all_data_files();

    // How many files the table holds now.
    std::size_t open_file_count() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<SharedDataFile>> open_files_;
};

}  // namespace zerlith
