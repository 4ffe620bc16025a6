#pragma once
// One iconv conversion descriptor, opened for a pair of encodings and closed with its owner.
// A descriptor is not safe to share between threads; the converters keep one per thread.

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace zerlith {

class IconvDescriptor {
  public:
    IconvDescriptor(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvDescriptor() {
        if (valid())
            iconv_close(cd_);
    }
    IconvDescriptor(const IconvDescriptor&) = delete;
    IconvDescriptor& operator=(const IconvDescriptor&) = delete;

    // False when the system knows no such conversion.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Back to the initial state, before a new text or after a skipped sequence.
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

    // iconv(3) on this descriptor: (size_t)-1 with errno set on an error.
    std::size_t convert(char** in, std::size_t* in_left, char** out, std::size_t* out_left) {
        return iconv(cd_, InputArgument{in}, in_left, out, out_left);
    }

    // Converts the input on into `out` from `written` on, doubling `out` whenever it is full,
    // and moves `written` past what it wrote: true at the end of the input, false with errno
    // set (EILSEQ, EINVAL) at a sequence it cannot convert, where `in` then points.
    bool convert_growing(char** in, std::size_t* in_left, std::string& out, std::size_t& written) {
        for (;;) {
            char* out_ptr = out.data() + written;
            std::size_t out_left = out.size() - written;
            const bool whole = convert(in, in_left, &out_ptr, &out_left) != kFailed;
            written = out.size() - out_left;
            if (whole)
                return true;
            if (errno != E2BIG)
                return false;
            out.resize(out.size() * 2);
        }
    }

  private:
    static constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

    // glibc's iconv takes the input as char**, GNU libiconv's (the Windows build's) as
    // const char**: the argument becomes whichever the library declares.
    struct InputArgument {
        char** in;
        operator char**() const { return in; }
        operator const char**() const { return const_cast<const char**>(in); }
    };

    iconv_t cd_;
};

}  // namespace zerlith
