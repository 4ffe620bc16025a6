/*
 * Writes one self-contained HTML page for a report history: a summary, a sortable table of the
 * latest run, a list of domain links, and one section per domain whose chart numbers ride in a
 * data-points attribute. A single PageWriter streams all of it in page order into a buffer over
 * the sink, converting each GBK text to UTF-8 and escaping it. The script comes last, so the table
 * and the sections already exist when it runs.
 */
#include "report/html_writer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "report/byte_buffer.h"
#include "report/csv_writer.h"
#include "report/domain_histories.h"
#include "report/html_page_assets.h"
#include "report/report_marks.h"
#include "report/short_copy.h"

namespace zerlith {

namespace {

// Replaces the four characters that would end a text or a double-quoted attribute early. Every
// other byte, UTF-8 lead and trail bytes included, is copied as it is.
void append_escaped(std::string_view utf8, SinkBuffer& out) {
    for (const char c : utf8) {
        switch (c) {
            case '&':
                out.append("&amp;");
                break;
            case '<':
                out.append("&lt;");
                break;
            case '>':
                out.append("&gt;");
                break;
            case '"':
                out.append("&quot;");
                break;
            default:
                out.push_back(c);
        }
    }
}

// The most bytes of a report's points: its run, and each value's digits after a comma.
std::size_t most_point_bytes(const ReportRow& row) {
    // One byte for the ';' before the report and kMostDigits for its run, then a comma plus the
    // value's whole length for each value. Nine values of two bytes each give 1 + kMostDigits +
    // 27.
    std::size_t bytes = 1 + kMostDigits;
    for (const TextSpan& value : row.values)
        bytes += 1 + value.length;
    return bytes;
}

// What a domain's points are first given room for, by report: most reports' numbers are
// short, and room not written to costs no memory.
constexpr std::size_t kPointBytesReserved = 64;

class PageWriter {
  public:
    PageWriter(const ReportHistory& history, GbkToUtf8& converter, OutputSink& sink)
        : history_(history), converter_(converter), out_(sink), domains_(history) {}

    void write() {
        out_.append(
            "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
            "<title>Zerlith 报告历史</title><style>");
        out_.append(html_page_style());
        // The metric names joined by '|', which the script splits again to caption each chart in
        // the order the values stand in data-points.
        out_.append("</style></head>\n<body data-metrics=\"");
        for (std::size_t metric = 0; metric < kLookupCount; ++metric) {
            if (metric > 0)
                out_.push_back('|');
            append_gbk(report_marks().names[metric]);
        }
        out_.append("\">\n<h1>Zerlith 报告历史</h1>\n");
        write_latest_run();
        write_histories();
        out_.append("<script>");
        out_.append(html_page_script());
        out_.append("</script>\n</body></html>\n");
    }

  private:
    // scratch_ is reused for every text, so converting a value does not start a fresh string each
    // time.
    void append_gbk(std::string_view gbk) {
        scratch_.clear();
        converter_.append(gbk, scratch_);
        append_escaped(scratch_, out_);
    }
    // Takes room for the longest number, then keeps only up to the end that write_number returns.
    void append_number(std::uint32_t number) {
        char* out = out_.room(kMostDigits);
        out_.wrote_to(write_number(number, out));
    }

    void write_latest_run() {
        const std::vector<ReportRow>& rows = history_.rows();
        std::size_t first = rows.size();
        // Rows are pushed as their blocks finish, with run numbers that never decrease, so the
        // latest run's rows come last. The walk stops at the first older row; with no rows, first
        // stays 0 and the body is empty.
        while (first > 0 && rows[first - 1].run == history_.run_count())
            --first;
        out_.append("<p class=\"summary\">");
        append_number(history_.run_count());
        out_.append(" 次运行，");
        append_number(static_cast<std::uint32_t>(rows.size()));
        out_.append(" 份报告，");
        append_number(static_cast<std::uint32_t>(domains_.domain_count()));
        out_.append(" 个域名。</p>\n<h2>最近一次运行");
        if (!rows.empty()) {
            out_.append("：第 ");
            append_number(history_.run_count());
            out_.append(" 次");
        }
        out_.append(
            "</h2>\n<table id=\"latest\"><thead><tr><th>序号</th><th class=\"domain\">域名</th>");
        for (const Text& name : report_marks().names) {
            out_.append("<th>");
            append_gbk(name);
            out_.append("</th>");
        }
        out_.append("</tr></thead>\n<tbody>\n");
        for (std::size_t row_index = first; row_index < rows.size(); ++row_index) {
            const ReportRow& row = rows[row_index];
            // data-order carries the row's place in its batch run, which the script uses to order
            // equal cells.
            out_.append("<tr data-order=\"");
            append_number(row.order);
            out_.append("\"><td>");
            append_number(row.order);
            out_.append("</td><td class=\"domain\"><a href=\"#d");
            // The #d link and domain index match the id that write_history gives that domain's
            // section.
            append_number(domains_.domain_of_row(row_index));
            out_.append("\">");
            append_gbk(history_.text(row.domain));
            out_.append("</a></td>");
            for (const TextSpan& value : row.values) {
                out_.append("<td>");
                append_gbk(history_.text(value));
                out_.append("</td>");
            }
            out_.append("</tr>\n");
        }
        out_.append("</tbody></table>\n");
    }

    // A domain is shown by the domain text of its first row.
    std::string_view domain_text(std::size_t domain) const {
        return history_.text(history_.rows()[domains_.first_row_of(domain)].domain);
    }

    void write_histories() {
        out_.append("<h2>各域名历史</h2>\n<nav class=\"domains\">");
        for (std::size_t domain = 0; domain < domains_.domain_count(); ++domain) {
            out_.append("<a href=\"#d");
            append_number(static_cast<std::uint32_t>(domain));
            out_.append("\">");
            append_gbk(domain_text(domain));
            out_.append("</a> ");
        }
        out_.append("</nav>\n");
        // All points are gathered before any section is written. Each domain's buffer is released
        // once written, so the memory held shrinks as the sections go out.
        std::vector<ByteBuffer> points = points_by_domain();
        for (std::size_t domain = 0; domain < domains_.domain_count(); ++domain) {
            write_history(domain, points[domain]);
            points[domain].release();
        }
    }

    // Per domain, its reports' runs and numbers: "run,n1,...,n9" for each report, oldest first,
    // joined by ";", with nothing where a value is no number. Gathered in one walk over the
    // rows in their order, which reads the history's texts once and in the order they lie.
    std::vector<ByteBuffer> points_by_domain() {
        std::vector<ByteBuffer> points(domains_.domain_count());
        // Room for 64 bytes per report up front; a report that needs more gets it from the reserve
        // for its own bound below.
        for (std::size_t domain = 0; domain < points.size(); ++domain)
            points[domain].reserve(domains_.row_count_of(domain) * kPointBytesReserved);
        const std::vector<ReportRow>& rows = history_.rows();
        for (std::size_t row_index = 0; row_index < rows.size(); ++row_index) {
            const ReportRow& row = rows[row_index];
            ByteBuffer& domain_points = points[domains_.domain_of_row(row_index)];
            domain_points.reserve(most_point_bytes(row));
            char* out = domain_points.end();
            // Only the reports after a domain's first are preceded by ';', which gives the
            // run,...;run,... form that the script's reportsOf splits.
            if (domain_points.size() > 0)
                *out++ = ';';
            out = write_number(row.run, out);
            for (const TextSpan& value : row.values) {
                *out++ = ',';
                // A value with no number gives no digits, leaving an empty field that the script
                // draws as a gap.
                const std::string_view digits = plotted_digits(history_.text(value));
                out = copy_short(digits, out);
            }
            domain_points.grow_to(out);
        }
        return points;
    }

    void write_history(std::size_t domain, const ByteBuffer& points) {
        out_.append("<section class=\"history\" id=\"d");
        append_number(static_cast<std::uint32_t>(domain));
        out_.append("\"><h3>");
        append_gbk(domain_text(domain));
        out_.append("</h3><p class=\"summary\">");
        append_number(domains_.row_count_of(domain));
        out_.append(" 份报告</p><div class=\"charts\" data-points=\"");
        out_.append(points.view());
        out_.append("\"></div></section>\n");
    }

    const ReportHistory& history_;
    GbkToUtf8& converter_;
    SinkBuffer out_;
    DomainHistories domains_;
    std::string scratch_;
};

}  // namespace

// The converter's count of replaced bytes grows with every GBK text this page writes.
void write_html(const ReportHistory& history, GbkToUtf8& converter, OutputSink& sink) {
    PageWriter(history, converter, sink).write();
}

}  // namespace zerlith
