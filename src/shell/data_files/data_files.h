#pragma once
// The data files: loading a file whole under the read rule, saving a text over a file, and
// the open-file table that ties the two together.
//
// A save of a box's change writes the change alone when it only added bytes at the end of
// the text, and the file is as this program's last save of that box left it: the same file
// (device and inode), the same size and times. Anything else, a file that anyone else has
// written, a change between the one saved last and this one, or any failure, takes the save
// of the whole text. A failed save, either way, leaves the file as the last completed save
// left it, and the next change saves the whole text again.
//
// Which saves wait for the disk (FlushPolicy): by default the whole-text saves, so that a
// power cut never leaves a file empty or torn, but not the appends, whose flush would cost
// more than the append itself many times over (a run's every report line, a keystroke);
// the system writes them out within its write-back delay, and a power cut before that takes
// the file back to an earlier text of the box, possibly followed by part of a later piece.
//
// A box loaded from its file needs no save of the whole text before its first append: the
// load takes the file's stamp through the handle it read through, before and after the read,
// and when the two agree and the file held exactly the text, that stamp stands for the box's
// text as saved once the box has taken it (take_loaded_as_saved). Another program's change
// after the read changes the stamp, and the first append then saves the whole text.
//
// A text too large to be held in memory loads as the empty text and its file is never saved
// for the rest of the run (keep_unsaved), as a file another program holds is never saved: the
// box's text, empty or partial, never takes the history's place.
//
// A load enters its file in the open-file table and leaves it open; only
// close_all_data_files() closes files, every file of the table at once, whoever opened it.
// A save of a file that stands in the table fails: this is how loading a box at start-up,
// whose text change saves the box straight away, never rewrites the file just read.
// The operations exclude one another, so a close of all files falls before a load's open
// or after its read, never between them. Used from any thread.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "lookups/text.h"
#include "shell/data_files/data_file_access.h"
#include "shell/view/text_change.h"

namespace zerlith {

class DataFiles {
  public:
    enum class FlushPolicy {
        every_save,   // whole-text saves and appends
        whole_saves,  // whole-text saves alone: the program's
        none,         // nothing (measurements)
    };
    explicit DataFiles(FlushPolicy policy = FlushPolicy::whole_saves) : policy_(policy) {}

    // A file's text as a load gave it, with what an append to the file needs to know.
    struct LoadedText {
        Text text;
        // The file's stamp as the load read it: set when the stamp was the same before and
        // after the read and the file held the text's bytes and nothing more.
        std::optional<FileStamp> read_as;
        // The memory for the file's bytes could not be had; the text is empty.
        bool too_large = false;
    };

    // The file's text under the read rule; the empty text for an empty path, a missing,
    // read-only or unreadable file, or one too large to be held. An opened file stays in the
    // open-file table.
    Text load_data_file(const Text& path) { return load_with_stamp(path).text; }
    LoadedText load_with_stamp(const Text& path);

    // A box has taken the text loaded from `path` (its stamp `read_as`) with its change
    // numbered `change_number`: that text counts as the box's last save to the file, so the
    // box's next change, if an append on the unchanged file, is saved as its piece.
    void take_loaded_as_saved(const Text& path, const FileStamp& read_as,
                              std::uint64_t change_number);

    // Every later save of `path` fails, the file untouched, for the life of this object.
    void keep_unsaved(const Text& path);

    // Writes the text's bytes over the file, creating it; false, with the file as it was,
    // when the path is empty, the folder is missing, the file stands in the open-file
    // table, or the file cannot be written. Never enters the table.
    bool save_text(const Text& path, const Text& text);

    // Saves a box's text after `change`, the box's last change, with the same outcome as
    // save_text: the change's bytes alone when it is an append that follows the change saved
    // last, on an unchanged file; the whole text otherwise.
    bool save_change(const Text& path, const Text& text, const TextChange& change);

    // Closes every file of the open-file table and empties it.
    void close_all_data_files();

    // How many files the table holds now.
    std::size_t open_file_count() const;

  private:
    // What the last save of a file wrote, as far as an append needs to know it.
    struct LastSave {
        FileStamp stamp;
        std::optional<std::uint64_t> change_number;  // unset for a text that came with none
    };

    bool stands_in_open_file_table(const Text& path) const;
    bool is_kept_unsaved(const Text& path) const;
    bool save_whole(const Text& path, const Text& text, std::optional<std::uint64_t> change_number);

    Flush flush_of_whole_saves() const;
    Flush flush_of_appends() const;

    const FlushPolicy policy_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<SharedDataFile>> open_files_;
    std::map<Text, LastSave> last_saves_;  // by path
    std::set<Text> kept_unsaved_;
};

}  // namespace zerlith
