#pragma once
// Where a writer's bytes go: a file (report_files.h), or a string in the tests. The writers
// gather their bytes and hand them over in large pieces.

#include <cstddef>
#include <string>
#include <string_view>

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

// A writer's buffer: bytes gather in `text` and go to the sink a large piece at a time.
class SinkBuffer {
  public:
    explicit SinkBuffer(OutputSink& sink) : sink_(sink) { text.reserve(kPiece + kPiece / 4); }
    ~SinkBuffer() { flush(); }
    SinkBuffer(const SinkBuffer&) = delete;
    SinkBuffer& operator=(const SinkBuffer&) = delete;

    // Hands the bytes over once a piece has gathered.
    void maybe_flush() {
        if (text.size() >= kPiece)
            flush();
    }
    void flush() {
        if (!text.empty())
            sink_.write(text);
        text.clear();
    }

    std::string text;

  private:
    static constexpr std::size_t kPiece = std::size_t{1} << 18;
    OutputSink& sink_;
};

}  // namespace zerlith
