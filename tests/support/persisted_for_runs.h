#pragma once
// The data files and their state for runs that a test starts from the real window. A batch
// run closes the data files after its last append, on its own worker, so the state outlives
// each test, as the program's outlives its window: it is kept until the process ends.

#include <memory>
#include <vector>

#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"

namespace zerlith::testing {

struct PersistedForRuns {
    DataFiles files;
    DataFileState state{files};
};

inline PersistedForRuns& fresh_persisted_state() {
    static auto* kept = new std::vector<std::unique_ptr<PersistedForRuns>>;
    kept->push_back(std::make_unique<PersistedForRuns>());
    return *kept->back();
}

}  // namespace zerlith::testing
