// The program entry.

#include "shell/qt/program.h"

int main() {
    zerlith::run_program();
}
