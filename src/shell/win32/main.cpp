// The program entry of the Windows build. The program reads no command line.

#include <windows.h>

#include "shell/win32/program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    zerlith::run_program();
}
