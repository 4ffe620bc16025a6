/* The resource ids of zerlith.rc; read by windres as well as the compiler. */
#pragma once

#define ZERLITH_PROGRAM_ICON 1
