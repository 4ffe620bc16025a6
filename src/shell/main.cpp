// The program entry.

#include "shell/program.h"

int main() {
    zerlith::run_program();
}
