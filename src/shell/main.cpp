// The program entry.

#include "shell/program.h"

int main(int argc, char** argv) {
    zerlith::run_program(argc, argv);
}
