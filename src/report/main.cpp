// zerlith-report: the report histories as a table and a page (report_program.h).
#include <cstdio>
#include <vector>

#include "report/report_program.h"

int main(int argc, char** argv) {
    std::vector<zerlith::Text> arguments(argv + 1, argv + argc);
    return zerlith::run_report_program(arguments, stdout);
}
