#include "shell/qt/screen_text.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "lookups/gbk_conversion.h"
#include "lookups/iconv_descriptor.h"

namespace zerlith {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// One descriptor per thread: iconv descriptors are not shareable, and opening one for every
// painted line would be measurable.
class GbkToUtf8Converter {
  public:
    std::string convert(std::string_view gbk) {
        std::string out;
        if (!descriptor_.valid()) {
            for (std::size_t i = 0; i < gbk.size(); ++i)
                out += kReplacementUtf8;
            return out;
        }
        descriptor_.reset();
        // A GBK character takes at most 3 UTF-8 bytes and a replaced byte exactly 3.
        out.resize(gbk.size() * 3 + 4);
        char* in_ptr = const_cast<char*>(gbk.data());
        std::size_t in_left = gbk.size();
        char* out_ptr = out.data();
        std::size_t out_left = out.size();
        while (in_left > 0) {
            if (descriptor_.convert(&in_ptr, &in_left, &out_ptr, &out_left) !=
                static_cast<std::size_t>(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL)
                break;  // E2BIG cannot happen, see above
            // An invalid or cut-off sequence: replace its first byte and go on after it.
            for (const char c : kReplacementUtf8)
                *out_ptr++ = c;
            out_left -= kReplacementUtf8.size();
            ++in_ptr;
            --in_left;
            descriptor_.reset();
        }
        out.resize(out.size() - out_left);
        return out;
    }

  private:
    IconvDescriptor descriptor_{"UTF-8", "GBK"};
};

// The bytes of the UTF-8 sequence that begins with `lead`.
std::size_t utf8_sequence_length(unsigned char lead) {
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    return lead < 0xF0 ? 3 : 4;
}

// UTF-8 to GBK, giving '?' for each character without a GBK form. The input is well-formed
// UTF-8, as QString::toUtf8() makes it from a text without lone surrogates.
class Utf8ToGbkMarkingConverter {
  public:
    Text convert(std::string_view utf8) {
        // A GBK character never takes more bytes than its UTF-8 form, nor does a '?', so one
        // pass suffices; growing only guards against a converter that thinks otherwise.
        Text out(utf8.size() + 16, '\0');
        std::size_t written = 0;
        char* in_ptr = const_cast<char*>(utf8.data());
        std::size_t in_left = utf8.size();
        if (descriptor_.valid())
            descriptor_.reset();
        while (in_left > 0) {
            if (descriptor_.valid() && descriptor_.convert_growing(&in_ptr, &in_left, out, written))
                break;
            // No GBK form (or no converter at all): one '?' for the whole sequence.
            if (written == out.size())
                out.resize(out.size() * 2);
            out[written++] = '?';
            const std::size_t skipped =
                std::min(in_left, utf8_sequence_length(static_cast<unsigned char>(*in_ptr)));
            in_ptr += skipped;
            in_left -= skipped;
            if (descriptor_.valid())
                descriptor_.reset();
        }
        out.resize(written);
        return out;
    }

  private:
    IconvDescriptor descriptor_{"GBK", "UTF-8"};
};

}  // namespace

QString gbk_to_screen(std::string_view gbk) {
    if (gbk.empty())
        return {};
    thread_local GbkToUtf8Converter converter;
    const std::string utf8 = converter.convert(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::optional<Text> screen_to_gbk(const QString& text) {
    // GBK has no character outside the Basic Multilingual Plane, and a lone surrogate is no
    // character at all.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }))
        return std::nullopt;
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    const QByteArray utf8 = (zero < 0 ? text : text.left(zero)).toUtf8();
    if (utf8.isEmpty())
        return Text{};
    Text gbk =
        utf8_to_gbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (gbk.empty())
        return std::nullopt;
    return gbk;
}

Text screen_to_gbk_or_question_marks(const QString& text) {
    if (std::optional<Text> whole = screen_to_gbk(text))
        return *std::move(whole);
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    QString marked = zero < 0 ? text : text.left(zero);
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const bool pair =
            marked[i].isHighSurrogate() && i + 1 < marked.size() && marked[i + 1].isLowSurrogate();
        if (pair)
            ++i;  // a character outside the BMP: the converter marks it
        else if (marked[i].isSurrogate())
            marked[i] = QChar::ReplacementCharacter;  // no character: marked as one
    }
    const QByteArray utf8 = marked.toUtf8();
    thread_local Utf8ToGbkMarkingConverter converter;
    return converter.convert(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace zerlith
