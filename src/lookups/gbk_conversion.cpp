#include "lookups/gbk_conversion.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "lookups/gbk_by_character.h"
#include "lookups/iconv_descriptor.h"

namespace zerlith {

namespace {

// An iconv descriptor is not safe to share between threads, and opening one for every page
// is measurable, so each thread keeps its own, reset before every conversion.
class Utf8ToGbkConverter {
  public:
    ByteSet convert(std::string_view utf8) {
        if (!descriptor_.valid())
            return {};
        descriptor_.reset();
        // A GBK character never takes more bytes than its UTF-8 form, so one pass suffices;
        // the loop only guards against a converter that thinks otherwise.
        ByteSet out(utf8.size() + 16, '\0');
        char* in_ptr = const_cast<char*>(utf8.data());
        std::size_t in_left = utf8.size();
        std::size_t written = 0;
        if (!descriptor_.convert_growing(&in_ptr, &in_left, out, written))
            return {};  // EILSEQ: invalid or no GBK form; EINVAL: cut off
        out.resize(written);
        return out;
    }

  private:
    IconvDescriptor descriptor_{"GBK", "UTF-8"};
};

}  // namespace

ByteSet utf8_to_gbk(std::string_view utf8) {
    if (utf8.empty())
        return {};
    if (std::optional<ByteSet> by_character = utf8_to_gbk_by_character(utf8))
        return *std::move(by_character);
    thread_local Utf8ToGbkConverter converter;
    return converter.convert(utf8);
}

Text system_text(std::string_view utf8) {
    ByteSet gbk = utf8_to_gbk(utf8);
    if (gbk.empty() != utf8.empty() || gbk.find('\0') != ByteSet::npos) {
        std::fprintf(stderr, "zerlith: a built-in text has no GBK form\n");
        std::abort();
    }
    return gbk;
}

}  // namespace zerlith
