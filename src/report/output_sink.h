#pragma once
// Where a writer's bytes go: a file (report_files.h), or a string in the tests. The writers
// gather their bytes in a block of memory that is never cleared and hand it over whole.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "report/byte_buffer.h"

namespace zerlith {

class OutputSink {
  public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

class StringSink : public OutputSink {
  public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// A writer's buffer. A writer asks for room for what it is about to write, writes there
// through a pointer and says where it stopped; the bytes go to the sink a large piece at a
// time, when the next would not fit.
class SinkBuffer {
  public:
    explicit SinkBuffer(OutputSink& sink) : sink_(sink) { buffer_.reserve(kPiece); }
    ~SinkBuffer() { flush(); }
    SinkBuffer(const SinkBuffer&) = delete;
    SinkBuffer& operator=(const SinkBuffer&) = delete;

    // Where at least `bytes` bytes may be written.
    char* room(std::size_t bytes) {
        if (buffer_.spare() < bytes) {
            flush();
            buffer_.reserve(bytes);
        }
        return buffer_.end();
    }
    // The bytes up to `end`, written into room(), are the writer's.
    void wrote_to(char* end) { buffer_.grow_to(end); }

    // Bytes made elsewhere; a piece of the buffer's size or more goes to the sink as it is.
    void append(std::string_view bytes) {
        if (bytes.empty())
            return;
        if (bytes.size() >= kPiece) {
            flush();
            sink_.write(bytes);
            return;
        }
        char* at = room(bytes.size());
        std::memcpy(at, bytes.data(), bytes.size());
        wrote_to(at + bytes.size());
    }
    void push_back(char byte) {
        char* at = room(1);
        *at = byte;
        wrote_to(at + 1);
    }
    void flush() {
        if (buffer_.size() > 0)
            sink_.write(buffer_.view());
        buffer_.clear();
    }

  private:
    static constexpr std::size_t kPiece = std::size_t{1} << 18;
    OutputSink& sink_;
    ByteBuffer buffer_;
};

}  // namespace zerlith
