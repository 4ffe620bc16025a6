#include "shell/data_files/data_files.h"

#include <algorithm>

#include "shell/data_files/read_rule.h"

namespace zerlith {

Text DataFiles::load_data_file(const Text& path) {
    const std::lock_guard lock(mutex_);
    std::unique_ptr<SharedDataFile> file = open_shared_data_file(path);
    if (!file)
        return {};
    std::optional<ByteSet> content = file->read_all();
    open_files_.push_back(std::move(file));
    if (!content)
        return {};
    content->resize(read_rule_end(*content));
    return std::move(*content);
}

bool DataFiles::save_text(const Text& path, const Text& text) {
    const std::lock_guard lock(mutex_);
    if (path.empty())
        return false;
    const bool open_here = std::any_of(open_files_.begin(), open_files_.end(),
                                       [&](const auto& file) { return file->is_file_at(path); });
    return !open_here && replace_data_file(path, text);
}

void DataFiles::close_all_data_files() {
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
