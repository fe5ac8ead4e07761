// Bytes read where they lie, a bounded piece at a time, so that checking a large file
// never needs memory of its size.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bytes {

// The largest piece read at once, and so the largest buffer a reader needs.
inline constexpr size_t kPieceSize = 64 * 1024;

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to `size` bytes at `offset` into `buffer` and returns how many; fewer
    // when a read ends early, 0 at or past the end. Throws SetupError when it fails.
    virtual size_t ReadAt(uint64_t offset, char* buffer, size_t size) const = 0;
};

// The bytes of a string, which must outlive it.
class MemoryBytes : public ByteSource {
  public:
    explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, char* buffer, size_t size) const override;

  private:
    std::string_view bytes_;
};

// The bytes of an open file, read through its handle (not closed here) at the given
// offsets, so that they are the bytes of that very file whatever its path names meanwhile.
class FileBytes : public ByteSource {
  public:
    explicit FileBytes(HANDLE file) : file_(file) {}
    uint64_t Size() const override;
    size_t ReadAt(uint64_t offset, char* buffer, size_t size) const override;

  private:
    HANDLE file_;
};

// Hands the `size` bytes at `offset` to `use` in order, in pieces of at most kPieceSize.
// Throws SetupError (ERROR_HANDLE_EOF) when the source ends before them.
void ForEachPiece(const ByteSource& source, uint64_t offset, uint64_t size,
                  const std::function<void(std::string_view piece)>& use);

// The `size` bytes at `offset` as one string: for parts whose size the caller has bounded.
std::string ReadExactly(const ByteSource& source, uint64_t offset, size_t size);

} // namespace bytes
