#include "report/html_writer.h"

#include <string>
#include <vector>

#include "report/csv_writer.h"
#include "report/domain_histories.h"
#include "report/html_page_assets.h"
#include "report/report_marks.h"

namespace zerlith {

namespace {

void append_escaped(std::string_view utf8, std::string& out) {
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

class PageWriter {
  public:
    PageWriter(const ReportHistory& history, GbkToUtf8& converter, OutputSink& sink)
        : history_(history), converter_(converter), buffer_(sink), domains_(history) {}

    void write() {
        std::string& out = buffer_.text;
        out.append(
            "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
            "<title>Zerlith 报告历史</title><style>");
        out.append(html_page_style());
        out.append("</style></head>\n<body data-metrics=\"");
        for (std::size_t metric = 0; metric < kLookupCount; ++metric) {
            if (metric > 0)
                out.push_back('|');
            append_gbk(report_marks().names[metric]);
        }
        out.append("\">\n<h1>Zerlith 报告历史</h1>\n");
        write_latest_run();
        write_histories();
        out.append("<script>");
        out.append(html_page_script());
        out.append("</script>\n</body></html>\n");
    }

  private:
    void append_gbk(std::string_view gbk) {
        scratch_.clear();
        converter_.append(gbk, scratch_);
        append_escaped(scratch_, buffer_.text);
    }
    void append_number(std::uint32_t number) { zerlith::append_number(number, buffer_.text); }

    void write_latest_run() {
        std::string& out = buffer_.text;
        const std::vector<ReportRow>& rows = history_.rows();
        std::size_t first = rows.size();
        while (first > 0 && rows[first - 1].run == history_.run_count())
            --first;
        out.append("<p class=\"summary\">");
        append_number(history_.run_count());
        out.append(" 次运行，");
        append_number(static_cast<std::uint32_t>(rows.size()));
        out.append(" 份报告，");
        append_number(static_cast<std::uint32_t>(domains_.domain_count()));
        out.append(" 个域名。</p>\n<h2>最近一次运行");
        if (!rows.empty()) {
            out.append("：第 ");
            append_number(history_.run_count());
            out.append(" 次");
        }
        out.append(
            "</h2>\n<table id=\"latest\"><thead><tr><th>序号</th><th class=\"domain\">域名</th>");
        for (const Text& name : report_marks().names) {
            out.append("<th>");
            append_gbk(name);
            out.append("</th>");
        }
        out.append("</tr></thead>\n<tbody>\n");
        for (std::size_t row_index = first; row_index < rows.size(); ++row_index) {
            const ReportRow& row = rows[row_index];
            out.append("<tr data-order=\"");
            append_number(row.order);
            out.append("\"><td>");
            append_number(row.order);
            out.append("</td><td class=\"domain\"><a href=\"#d");
            append_number(domains_.domain_of_row(row_index));
            out.append("\">");
            append_gbk(history_.text(row.domain));
            out.append("</a></td>");
            for (const TextSpan& value : row.values) {
                out.append("<td>");
                append_gbk(history_.text(value));
                out.append("</td>");
            }
            out.append("</tr>\n");
        }
        out.append("</tbody></table>\n");
    }

    void write_histories() {
        std::string& out = buffer_.text;
        out.append("<h2>各域名历史</h2>\n<nav class=\"domains\">");
        for (std::size_t domain = 0; domain < domains_.domain_count(); ++domain) {
            out.append("<a href=\"#d");
            append_number(static_cast<std::uint32_t>(domain));
            out.append("\">");
            append_gbk(history_.text(history_.rows()[domains_.rows_of(domain)[0]].domain));
            out.append("</a> ");
        }
        out.append("</nav>\n");
        std::vector<std::string> points = points_by_domain();
        for (std::size_t domain = 0; domain < domains_.domain_count(); ++domain) {
            write_history(domain, points[domain]);
            std::string().swap(points[domain]);
            buffer_.maybe_flush();
        }
    }

    // Per domain, its reports' runs and numbers: "run,n1,...,n9" for each report, oldest first,
    // joined by ";", with nothing where a value is no number. Gathered in one walk over the
    // rows in their order, which reads the history's texts once and in the order they lie.
    std::vector<std::string> points_by_domain() {
        std::vector<std::string> points(domains_.domain_count());
        const std::vector<ReportRow>& rows = history_.rows();
        for (std::size_t row_index = 0; row_index < rows.size(); ++row_index) {
            const ReportRow& row = rows[row_index];
            std::string& domain_points = points[domains_.domain_of_row(row_index)];
            if (!domain_points.empty())
                domain_points.push_back(';');
            zerlith::append_number(row.run, domain_points);
            for (const TextSpan& value : row.values) {
                domain_points.push_back(',');
                if (plotted_number(history_.text(value), number_))
                    domain_points.append(number_);
            }
        }
        return points;
    }

    void write_history(std::size_t domain, const std::string& points) {
        std::string& out = buffer_.text;
        const auto row_indexes = domains_.rows_of(domain);
        out.append("<section class=\"history\" id=\"d");
        append_number(static_cast<std::uint32_t>(domain));
        out.append("\"><h3>");
        append_gbk(history_.text(history_.rows()[row_indexes[0]].domain));
        out.append("</h3><p class=\"summary\">");
        append_number(static_cast<std::uint32_t>(row_indexes.size()));
        out.append(" 份报告</p><div class=\"charts\" data-points=\"");
        out.append(points);
        out.append("\"></div></section>\n");
    }

    const ReportHistory& history_;
    GbkToUtf8& converter_;
    SinkBuffer buffer_;
    DomainHistories domains_;
    std::string scratch_;
    std::string number_;
};

}  // namespace

void write_html(const ReportHistory& history, GbkToUtf8& converter, OutputSink& sink) {
    PageWriter(history, converter, sink).write();
}

}  // namespace zerlith
