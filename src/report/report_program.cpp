/*
 * Runs the report program. It reads the arguments, opens every history and sums their sizes for
 * the reader, and feeds the histories in order to one HistoryReader. It then writes the CSV table
 * on a second thread while this thread writes the HTML page, each with its own converter. It exits
 * with 2 on a usage error and 1 when a named history, the folder or a report fails.
 */
#include "report/report_program.h"

#include <array>
#include <optional>
#include <string>
#include <thread>

#include "report/csv_writer.h"
#include "report/gbk_to_utf8.h"
#include "report/history_reader.h"
#include "report/html_writer.h"
#include "report/report_files.h"
#include "report/skip_summary.h"
#include "shell/program/program_location.h"

namespace zerlith {

namespace {

constexpr const char* kUsage =
    "usage: zerlith-report [--no-open] [HISTORY...]\n"
    "Reads the report histories (by default data/pr.txt and data/pr2.txt beside the program)\n"
    "and writes reports/history.csv and reports/history.html beside the program. Started\n"
    "without arguments it shows the page in the default browser.\n";

struct Request {
    std::vector<Text> histories;
    bool defaults = true;
    bool open_page = false;
};

// An empty argument list sets open_page, and any argument, even --no-open alone, clears it. Other
// arguments starting with '-' and longer than one character print the usage, so a lone "-" is
// taken as a path. Naming any history turns off the default pair.
std::optional<Request> read_arguments(const std::vector<Text>& arguments, std::FILE* messages) {
    Request request;
    request.open_page = arguments.empty();
    for (const Text& argument : arguments) {
        if (argument == "--no-open")
            continue;
        if (argument == "--help" || argument == "-h" ||
            (argument.size() > 1 && argument[0] == '-')) {
            std::fputs(kUsage, messages);
            return std::nullopt;
        }
        request.histories.push_back(argument);
        request.defaults = false;
    }
    return request;
}

// On POSIX, "/opt/z" and "data" give "/opt/z/data".
Text in_folder(const Text& folder, const char* name) {
    return folder + folder_separator() + name;
}

}  // namespace

int run_report_program(const std::vector<Text>& arguments, std::FILE* messages) {
    std::optional<Request> request = read_arguments(arguments, messages);
    if (!request)
        return 2;
    const Text program_folder = folder_of_program_file(program_file_path());
    if (request->defaults) {
        const Text data = in_folder(program_folder, "data");
        request->histories = {in_folder(data, "pr.txt"), in_folder(data, "pr2.txt")};
    }

    int exit_code = 0;
    // All files are opened before any is read, so the reader gets total_bytes up front.
    std::vector<HistoryFile> files;
    std::uint64_t total_bytes = 0;
    for (const Text& path : request->histories) {
        files.emplace_back(path);
        total_bytes += files.back().size();
    }

    ReportHistory history;
    {
        HistoryReader reader(history, total_bytes);
        const auto feed = [&reader](std::string_view piece) { reader.feed(piece); };
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Every file is bracketed, including one that could not be opened; its read() returns
            // false at once.
            reader.begin_history();
            if (!files[i].read(feed)) {
                std::fprintf(messages, "Cannot read %s%s\n", request->histories[i].c_str(),
                             request->defaults ? "; left out" : "");
                // A default history that fails is only reported; a named one sets exit code 1, and
                // the remaining files are still read.
                if (!request->defaults)
                    exit_code = 1;
            }
            reader.end_history();
        }
    }
    std::fprintf(messages, "Read %zu reports of %u runs from:\n", history.rows().size(),
                 history.run_count());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].is_open())
            std::fprintf(messages, "  %s\n", request->histories[i].c_str());

    const Text reports = in_folder(program_folder, "reports");
    if (!make_folder(reports)) {
        std::fprintf(messages, "Cannot make the folder %s\n", reports.c_str());
        return 1;
    }
    // The two files are written side by side: both only read the history.
    const Text table_path = in_folder(reports, "history.csv");
    const Text page_path = in_folder(reports, "history.html");
    GbkToUtf8 table_converter;
    bool table_written = false;
    // The lambda captures by reference; table_written and table_converter are read only after
    // join().
    std::thread table_writer([&] {
        ReportFile table(table_path);
        write_csv(history, table_converter, table);
        table_written = table.finish();
    });
    GbkToUtf8 page_converter;
    ReportFile page(page_path);
    write_html(history, page_converter, page);
    const bool page_written = page.finish();
    table_writer.join();
    // Every value is in the table: its count of bytes that are not GBK is the whole count.
    write_skip_summary(history, request->histories, table_converter.replaced_bytes(), messages);

    std::fprintf(messages, "%s %s\n", table_written ? "Wrote" : "Could not write",
                 table_path.c_str());
    std::fprintf(messages, "%s %s\n", page_written ? "Wrote" : "Could not write",
                 page_path.c_str());
    if (!table_written || !page_written)
        return 1;
    // The browser is asked only when no arguments were given and both files were written.
    if (request->open_page && !open_in_browser(page_path))
        std::fprintf(messages, "Could not ask the desktop to show the page\n");
    return exit_code;
}

}  // namespace zerlith
