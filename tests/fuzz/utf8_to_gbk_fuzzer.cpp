// UTF-8 to GBK (lookups/gbk_conversion.h utf8_to_gbk): all or nothing, as iconv says.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "lookups/gbk_conversion.h"

namespace {

// One iconv call over the whole input with room to spare: its bytes, or nullopt when iconv
// refuses any of the input.
std::optional<std::string> convert_directly(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
    ZERLITH_FUZZ_CHECK(cd != reinterpret_cast<iconv_t>(-1));
    std::string out(in.size() * 4 + 16, '\0');
    char* in_ptr = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    const std::size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || in_left != 0)
        return std::nullopt;
    out.resize(out.size() - out_left);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view utf8 = zerlith::fuzz::as_bytes(data, size);
    const zerlith::ByteSet gbk = zerlith::utf8_to_gbk(utf8);

    if (utf8.empty()) {
        ZERLITH_FUZZ_CHECK(gbk.empty());
        return 0;
    }
    const std::optional<std::string> direct = convert_directly("GBK", "UTF-8", utf8);
    if (!direct) {
        ZERLITH_FUZZ_CHECK(gbk.empty());  // nothing, never a part
        return 0;
    }
    ZERLITH_FUZZ_CHECK(gbk == *direct);
    ZERLITH_FUZZ_CHECK(!gbk.empty());
    ZERLITH_FUZZ_CHECK(gbk.size() <= utf8.size());  // never more bytes than the UTF-8 form
    // A valid result: GBK that reads back as the page it came from.
    const std::optional<std::string> back = convert_directly("UTF-8", "GBK", gbk);
    ZERLITH_FUZZ_CHECK(back.has_value());
    ZERLITH_FUZZ_CHECK(*back == utf8);
    return 0;
}
