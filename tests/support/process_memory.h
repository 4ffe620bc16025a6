#pragma once
// The resident memory of this process, as Linux counts it in /proc/self/status, for tests
// that show some work keeps memory bounded.

#include <cstddef>
#include <fstream>
#include <string>

namespace zerlith::testing {

// A "Vm...:  1234 kB" line of /proc/self/status in bytes; 0 when it cannot be read.
inline std::size_t status_bytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        if (name == field + ":") {
            std::size_t kibibytes = 0;
            status >> kibibytes;
            return kibibytes * 1024;
        }
        std::getline(status, name);
    }
    return 0;
}

inline std::size_t resident_bytes() {
    return status_bytes("VmRSS");
}

// The most the process has held resident since it started or since the last reset.
inline std::size_t peak_resident_bytes() {
    return status_bytes("VmHWM");
}

// Starts the peak afresh from the present size; false when the kernel does not allow it.
inline bool reset_peak_resident() {
    std::ofstream clear_refs("/proc/self/clear_refs");
    clear_refs << "5";
    clear_refs.flush();
    return static_cast<bool>(clear_refs);
}

}  // namespace zerlith::testing
