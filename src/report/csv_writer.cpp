#include "report/csv_writer.h"

#include <charconv>
#include <string>

#include "report/report_marks.h"

namespace zerlith {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRecordEnd = "\r\n";

bool needs_quotes(std::string_view utf8) {
    for (const char c : utf8)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

void append_field(std::string_view utf8, std::string& out) {
    if (!needs_quotes(utf8)) {
        out.append(utf8);
        return;
    }
    out.push_back('"');
    for (const char c : utf8) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// Converted straight into the record; moved into quotes only in the rare field that needs them.
void append_gbk_field(std::string_view gbk, GbkToUtf8& converter, std::string& scratch,
                      std::string& out) {
    const std::size_t start = out.size();
    converter.append(gbk, out);
    if (!needs_quotes(std::string_view(out).substr(start)))
        return;
    scratch.assign(out, start);
    out.resize(start);
    append_field(scratch, out);
}

}  // namespace

void append_number(std::uint32_t number, std::string& out) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, result.ptr);
}

void write_csv(const ReportHistory& history, GbkToUtf8& converter, OutputSink& sink) {
    SinkBuffer buffer(sink);
    std::string& out = buffer.text;
    std::string scratch;
    out.append(kByteOrderMark);
    out.append("运行,序号,域名");  // run, order within the run, domain
    for (const Text& name : report_marks().names) {
        out.push_back(',');
        append_gbk_field(name, converter, scratch, out);
    }
    out.append(kRecordEnd);
    for (const ReportRow& row : history.rows()) {
        append_number(row.run, out);
        out.push_back(',');
        append_number(row.order, out);
        out.push_back(',');
        append_gbk_field(history.text(row.domain), converter, scratch, out);
        for (const TextSpan& value : row.values) {
            out.push_back(',');
            append_gbk_field(history.text(value), converter, scratch, out);
        }
        out.append(kRecordEnd);
        buffer.maybe_flush();
    }
}

}  // namespace zerlith
