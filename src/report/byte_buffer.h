#pragma once
// Bytes in a block of memory that grows without clearing what it grows by (std::string and
// std::vector fill it first), so that a buffer of megabytes costs its writes and nothing more;
// a large block grows by realloc, which moves pages instead of copying them.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>

namespace zerlith {

class ByteBuffer {
  public:
    ByteBuffer() = default;
    ~ByteBuffer() { std::free(data_); }
    ByteBuffer(ByteBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    ByteBuffer& operator=(ByteBuffer&& other) noexcept {
        swap(other);
        return *this;
    }

    std::size_t size() const { return size_; }
    std::size_t spare() const { return capacity_ - size_; }
    std::string_view view() const { return {data_, size_}; }
    const char* data() const { return data_; }

    // Room for at least `bytes` more after end(); what is there is kept.
    void reserve(std::size_t bytes) {
        if (spare() >= bytes)
            return;
        const std::size_t capacity = std::max(size_ + bytes, capacity_ + capacity_ / 2);
        void* grown = std::realloc(data_, capacity);
        if (grown == nullptr)
            throw std::bad_alloc();
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
    }
    // Where the next bytes go; written through it, they are kept by grow_to().
    char* end() { return data_ + size_; }
    void grow_to(const char* end) { size_ = static_cast<std::size_t>(end - data_); }
    void clear() { size_ = 0; }
    // Keeps the first `size` bytes.
    void shrink_to(std::size_t size) { size_ = std::min(size, size_); }
    // Gives the memory back.
    void release() { ByteBuffer().swap(*this); }
    void swap(ByteBuffer& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace zerlith
