#pragma once
// The folder of a Windows path held as GBK bytes, for the Windows side of the program's
// location. The Linux side cuts its paths at the last "/" byte and uses none of this.

#include "lookups/text.h"

namespace zerlith {

// The path before its last backslash, scanning GBK characters: a byte 0x5C that is the
// second byte of a double-byte character is no backslash. Empty when the path holds none.
Text folder_before_last_backslash(const Text& gbk_path);

}  // namespace zerlith
