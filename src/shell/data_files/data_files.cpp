/*
 * Loads data files whole and saves box texts over them, every public operation holding one mutex.
 * A load leaves its file open in `open_files_`, and any save of a path found there fails, until
 * close_all_data_files empties the table. `last_saves_` keeps, per path, the stamp and change
 * number of the last completed save or adopted load; save_change compares a change against it to
 * write the appended piece alone. Any mismatch or failure erases that entry, so the next save
 * writes the whole text. A path in `kept_unsaved_` is never saved.
 */
#include "shell/data_files/data_files.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "shell/data_files/read_rule.h"

namespace zerlith {

DataFiles::LoadedText DataFiles::load_with_stamp(const Text& path) {
    const std::lock_guard lock(mutex_);
    // Reserving before the open lets the push_back after the read run without reallocating, so an
    // opened file always enters the table.
    open_files_.reserve(open_files_.size() + 1);
    std::unique_ptr<SharedDataFile> file = open_shared_data_file(path);
    if (!file)
        return {};
    LoadedText loaded;
    // Taken through the handle that reads, on both sides of the read: a stamp that another
    // program's write during the read would leave looking unchanged afterwards is no stamp
    // of the bytes read.
    const std::optional<FileStamp> before = file->stamp();
    // With room for the box's appends to come, so that the first of them does not copy the
    // history; without it when that much memory cannot be had.
    const std::size_t room = before && before->size <= SIZE_MAX
                                 ? room_to_grow(static_cast<std::size_t>(before->size))
                                 : 0;
    std::optional<ByteSet> content;
    // Tries the read with room for appends, then again with none; when both attempts throw,
    // `content` stays empty and `too_large` stays true.
    for (const std::size_t room_after : {room, std::size_t{0}}) {
        try {
            content = file->read_all(room_after);
            loaded.too_large = false;
            break;
        } catch (const std::bad_alloc&) {
            loaded.too_large = true;
        } catch (const std::length_error&) {  // past what a text can hold (2 GiB in 32 bits)
            loaded.too_large = true;
        }
    }
    const std::optional<FileStamp> after = file->stamp();
    open_files_.push_back(std::move(file));
    if (!content)
        return loaded;
    // The stamp stands for the text only if it did not move across the read and matches the byte
    // count read; the read rule trims afterwards.
    if (before && after && *before == *after && after->size == content->size())
        loaded.read_as = after;
    content->resize(read_rule_end(*content));
    loaded.text = std::move(*content);
    return loaded;
}

void DataFiles::take_loaded_as_saved(const Text& path, const FileStamp& read_as,
                                     std::uint64_t change_number) {
    const std::lock_guard lock(mutex_);
    // A kept-unsaved path gets no last save, so its next change reaches save_whole, which refuses
    // it.
    if (!is_kept_unsaved(path))
        last_saves_[path] = {read_as, change_number};
}

void DataFiles::keep_unsaved(const Text& path) {
    const std::lock_guard lock(mutex_);
    last_saves_.erase(path);
    kept_unsaved_.insert(path);
}

bool DataFiles::save_text(const Text& path, const Text& text) {
    const std::lock_guard lock(mutex_);
    return save_whole(path, text, std::nullopt);
}

bool DataFiles::save_change(const Text& path, const Text& text, const TextChange& change) {
    const std::lock_guard lock(mutex_);
    const auto last = last_saves_.find(path);
    // For example, a last save at change 7 left 120 bytes; change 8, appended at 120 to a 150-byte
    // text, writes bytes 120 to 149 alone.
    const bool follows_last_save =
        last != last_saves_.end() && change.appended_at && last->second.change_number &&
        *last->second.change_number + 1 == change.number &&
        last->second.stamp.size == *change.appended_at && *change.appended_at <= text.size();
    if (!follows_last_save || stands_in_open_file_table(path) || is_kept_unsaved(path))
        return save_whole(path, text, change.number);
    std::optional<FileStamp> saved_as;
    switch (append_to_data_file(path, std::string_view(text).substr(*change.appended_at),
                                last->second.stamp, flush_of_appends(), saved_as)) {
        case Appended::yes:
            // Appended without a readable stamp: dropping the entry sends the next change to a
            // whole save.
            if (saved_as)
                last->second = {*saved_as, change.number};
            else
                last_saves_.erase(last);
            return true;
        case Appended::failed:
            last_saves_.erase(last);
            return false;
        // The file differs from the last save, so the append is abandoned for a whole save.
        case Appended::file_changed:
            break;
    }
    return save_whole(path, text, change.number);
}

Flush DataFiles::flush_of_whole_saves() const {
    return policy_ == FlushPolicy::none ? Flush::none : Flush::to_disk;
}

Flush DataFiles::flush_of_appends() const {
    return policy_ == FlushPolicy::every_save ? Flush::to_disk : Flush::none;
}

bool DataFiles::stands_in_open_file_table(const Text& path) const {
    return std::any_of(open_files_.begin(), open_files_.end(),
                       [&](const auto& file) { return file->is_file_at(path); });
}

bool DataFiles::is_kept_unsaved(const Text& path) const {
    return kept_unsaved_.find(path) != kept_unsaved_.end();
}

bool DataFiles::save_whole(const Text& path, const Text& text,
                           std::optional<std::uint64_t> change_number) {
    // Erased before anything can fail, so a refused or failed save leaves no last save to append
    // after.
    last_saves_.erase(path);
    if (path.empty() || stands_in_open_file_table(path) || is_kept_unsaved(path))
        return false;
    std::optional<FileStamp> saved_as;
    if (!replace_data_file(path, text, flush_of_whole_saves(), &saved_as))
        return false;
    if (saved_as)
        last_saves_[path] = {*saved_as, change_number};
    return true;
}

void DataFiles::close_all_data_files() {
    // The swapped-out files close when `closing` is destroyed, after the lock is released.
    std::vector<std::unique_ptr<SharedDataFile>> closing;
    {
        const std::lock_guard lock(mutex_);
        closing.swap(open_files_);
    }
}

std::size_t DataFiles::open_file_count() const {
    const std::lock_guard lock(mutex_);
    return open_files_.size();
}

}  // namespace zerlith
