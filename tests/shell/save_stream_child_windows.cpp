// save_stream_child on Windows: the modes of both builds (save_stream_child.cpp), with the
// paths of its arguments taken from the wide command line. The job ChildProcess starts it in
// ends it with the test process.
#include "save_stream_child.h"
#include "support/wide_text_windows.h"

int main() {
    return zerlith::testing::run_save_stream_mode(zerlith::testing::utf8_arguments());
}
