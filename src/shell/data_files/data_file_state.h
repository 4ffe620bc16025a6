#pragma once
// What the window keeps between runs of the program: the four data paths, the delay
// setting, and the operations that load the boxes at start-up, save a box at every change
// and take a picked delay.
//
// The data paths are built once, on the user-interface thread, before any run can start;
// the batch runs read the domain list file and the delay setting on their workers. After
// release() nothing is left to touch: every operation then does nothing and the readers get
// the empty text, so a run still going at shutdown never reaches released state.

#include <mutex>
#include <optional>
#include <vector>

#include "shell/data_files/data_files.h"
#include "shell/view/persisted_state.h"
#include "shell/view/view_operations.h"

namespace zerlith {

struct DataPaths {
    Text delay_file;
    Text domain_list_file;
    Text single_report_file;
    Text batch_report_file;
};

// The four paths below `current_directory`, taken as the platform gives it: nothing is
// added or removed, so the root directory gives "//data/...", and "C:\\data\..." on Windows.
DataPaths data_paths_below(const Text& current_directory);

class DataFileState final : public PersistedState {
  public:
    explicit DataFileState(DataFiles& files) : files_(files) {}

    void build_data_paths(const Text& current_directory);
    // The three persisted boxes and the edit field of 延时组合框 from their files; each
    // box's text change saves it there and then, which fails for a file just read, and
    // makes the text loaded the box's last save, so that its first append is saved as its
    // piece. A history too large to be held leaves its box empty, is never saved in this
    // run, and is named in one message box once all are loaded.
    void load_boxes(ViewOperations& view);
    void load_delay_setting();
    // The text-changed handler of 多行域名编辑框, pr编辑框 and 多行编辑框: saves the box's
    // text, as `text` gives it (the box's own bytes, not a copy: a history is saved after
    // every append), after `change`, the box's last change, which tells whether the change's
    // bytes alone can be written (DataFiles::save_change).
    void save_on_change(ViewOperations& view, Control box, const Text& text,
                        const TextChange& change);
    // The list-item-selected handler of 延时组合框.
    void take_picked_delay(ViewOperations& view);
    // Releases the paths and the delay setting, once; see the header comment.
    void release();

    Text read_domain_list_file() override;
    Text current_delay_setting() override;
    void close_all_data_files() override;

    DataPaths data_paths() const;

  private:
    // A box being given the text of its file, until its text change has been handled.
    struct BoxBeingLoaded {
        Control box;
        std::optional<FileStamp> read_as;
    };

    // Loads one box; adds the path to `not_held` when its text could not be held.
    void load_box(ViewOperations& view, Control box, const Text& path, std::vector<Text>& not_held);
    // When `change` is the one that gave `box` the text its file held as loaded, that text
    // becomes the file's last save.
    void take_loaded_text(Control box, const Text& path, const Text& text,
                          const TextChange& change);
    // The file a persisted box is saved to; empty for any other control.
    Text file_of(Control box) const;

    DataFiles& files_;
    mutable std::mutex mutex_;
    DataPaths paths_;
    Text delay_setting_;
    bool released_ = false;
    std::optional<BoxBeingLoaded> being_loaded_;
};

}  // namespace zerlith
