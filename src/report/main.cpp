// zerlith-report: the report histories as a table and a page (report_program.h).
#include <cstdio>
#include <vector>

#include "report/report_files.h"
#include "report/report_program.h"

int main(int argc, char** argv) {
    return zerlith::run_report_program(zerlith::program_arguments(argc, argv), stdout);
}
