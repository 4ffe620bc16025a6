// The static winpthreads calls GetTickCount64 (for its timed waits) through the import
// pointer __imp__GetTickCount64@0, which kernel32's import library would fill at load: on
// Windows XP, which has no such function, the loader would refuse to start the program.
// Defined here, in the program itself, the pointer is ours: the linker takes it instead of
// the import, so the program imports no GetTickCount64 and the call goes to tick_count_64().
#include <windows.h>

#include "shell/win32/tick_count.h"

namespace {

using TickCount64Call = ULONGLONG(WINAPI*)();

ULONGLONG WINAPI tick_count_64_for_winpthreads() {
    return zerlith::tick_count_64();
}

}  // namespace

extern "C" {
TickCount64Call zerlith_tick_count_64_import __asm__("__imp__GetTickCount64@0") =
    &tick_count_64_for_winpthreads;
}
