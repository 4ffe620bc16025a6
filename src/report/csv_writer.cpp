#include "report/csv_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>

#include "report/report_marks.h"
#include "report/short_copy.h"

namespace zerlith {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRecordEnd = "\r\n";

enum ByteKind : std::uint8_t { copied, quoting, wide };

// What each byte of a GBK field asks of the writer. GBK's second bytes are never one of the
// quoting bytes, so a field needs quotes exactly when its UTF-8 form does.
constexpr std::array<ByteKind, 256> kByteKinds = [] {
    std::array<ByteKind, 256> kinds{};
    for (std::size_t byte = 0x80; byte < kinds.size(); ++byte)
        kinds[byte] = wide;
    for (const char byte : {',', '"', '\r', '\n'})
        kinds[static_cast<unsigned char>(byte)] = quoting;
    return kinds;
}();

// The most bytes a field of `gbk_bytes` becomes: each byte converted, or a quote doubled, and
// the two quotes around it.
constexpr std::size_t most_field_bytes(std::size_t gbk_bytes) {
    return gbk_bytes * GbkToUtf8::kMostBytesPerByte + 2;
}

// The rest of a field from its first quoting byte at `at`: the field so far (from `start` to
// `out`) moves behind an opening quote, and the quotes from here on are doubled.
char* write_quoted_rest(char* start, char* out, const char* at, const char* end,
                        GbkToUtf8& converter) {
    std::copy_backward(start, out, out + 1);
    *start = '"';
    ++out;
    while (at < end) {
        const char byte = *at;
        if (kByteKinds[static_cast<unsigned char>(byte)] == wide) {
            out = converter.write_wide(at, end, out);
            continue;
        }
        if (byte == '"')
            *out++ = '"';
        *out++ = byte;
        ++at;
    }
    *out++ = '"';
    return out;
}

char* write_field(std::string_view gbk, GbkToUtf8& converter, char* out) {
    char* const start = out;
    const char* at = gbk.data();
    const char* const end = at + gbk.size();
    while (at < end) {
        switch (kByteKinds[static_cast<unsigned char>(*at)]) {
            case copied:
                *out++ = *at++;
                break;
            case wide:
                out = converter.write_wide(at, end, out);
                break;
            case quoting:
                return write_quoted_rest(start, out, at, end, converter);
        }
    }
    return out;
}

// Whether a byte of the word is `byte`: the test for a zero byte, on the word's difference.
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;
constexpr std::uint64_t has_byte(std::uint64_t word, char byte) {
    const std::uint64_t difference = word ^ (kOnes * static_cast<unsigned char>(byte));
    return (difference - kOnes) & ~difference & kHighs;
}

// Whether every byte is copied as it is: ASCII, and none that asks for quotes. Eight bytes
// are tested at once.
bool all_copied(std::string_view bytes) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    for (; end - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        if (((word & kHighs) | has_byte(word, ',') | has_byte(word, '"') | has_byte(word, '\r') |
             has_byte(word, '\n')) != 0)
            return false;
    }
    for (; at < end; ++at)
        if (kByteKinds[static_cast<unsigned char>(*at)] != copied)
            return false;
    return true;
}

// The piece of the store from a row's domain to the end of its last text. The reader stores
// a block's texts one after another, so for most rows one walk over it tests every field;
// nullopt when a text lies before the domain.
std::optional<TextSpan> texts_of(const ReportRow& row) {
    std::uint32_t end = row.domain.offset + row.domain.length;
    for (const TextSpan& value : row.values) {
        if (value.length == 0)
            continue;
        if (value.offset < row.domain.offset)
            return std::nullopt;
        end = std::max(end, value.offset + value.length);
    }
    return TextSpan{row.domain.offset, end - row.domain.offset};
}

// A row's record where every field is copied as it is.
char* write_copied_fields(const ReportHistory& history, const ReportRow& row, char* out) {
    out = copy_short(history.text(row.domain), out);
    for (const TextSpan& value : row.values) {
        *out++ = ',';
        out = copy_short(history.text(value), out);
    }
    return out;
}

char* write_fields(const ReportHistory& history, const ReportRow& row, GbkToUtf8& converter,
                   char* out) {
    const std::optional<TextSpan> texts = texts_of(row);
    if (texts && all_copied(history.text(*texts)))
        return write_copied_fields(history, row, out);
    out = write_field(history.text(row.domain), converter, out);
    for (const TextSpan& value : row.values) {
        *out++ = ',';
        out = write_field(history.text(value), converter, out);
    }
    return out;
}

void write_heading(GbkToUtf8& converter, SinkBuffer& buffer) {
    buffer.append(kByteOrderMark);
    buffer.append("运行,序号,域名");  // run, order within the run, domain
    for (const Text& name : report_marks().names) {
        buffer.push_back(',');
        char* out = buffer.room(most_field_bytes(name.size()));
        buffer.wrote_to(write_field(name, converter, out));
    }
    buffer.append(kRecordEnd);
}

// The most bytes of a row's record.
std::size_t most_record_bytes(const ReportRow& row) {
    std::size_t text_bytes = row.domain.length;
    for (const TextSpan& value : row.values)
        text_bytes += value.length;
    constexpr std::size_t kFields = 3 + kLookupCount;
    return 2 * kMostDigits + kFields * most_field_bytes(0) + kFields - 1 + kRecordEnd.size() +
           text_bytes * GbkToUtf8::kMostBytesPerByte;
}

}  // namespace

char* write_number(std::uint32_t number, char* out) {
    return std::to_chars(out, out + kMostDigits, number).ptr;
}

void append_number(std::uint32_t number, std::string& out) {
    char digits[kMostDigits];
    out.append(digits, write_number(number, digits));
}

void write_csv(const ReportHistory& history, GbkToUtf8& converter, OutputSink& sink) {
    SinkBuffer buffer(sink);
    write_heading(converter, buffer);
    for (const ReportRow& row : history.rows()) {
        char* out = buffer.room(most_record_bytes(row));
        out = write_number(row.run, out);
        *out++ = ',';
        out = write_number(row.order, out);
        *out++ = ',';
        out = write_fields(history, row, converter, out);
        *out++ = '\r';
        *out++ = '\n';
        buffer.wrote_to(out);
    }
}

}  // namespace zerlith
