#include "ByteSource.h"

#include "SetupError.h"

#include <algorithm>
#include <vector>

namespace bytes {

namespace {

// Fills `buffer` with the `size` bytes at `offset`, however many reads that takes.
void ReadAll(const ByteSource& source, uint64_t offset, char* buffer, size_t size) {
    while (size > 0) {
        size_t read = source.ReadAt(offset, buffer, size);
        if (read == 0) throw SetupError(ERROR_HANDLE_EOF, "the file ends early");
        offset += read;
        buffer += read;
        size -= read;
    }
}

} // namespace

size_t MemoryBytes::ReadAt(uint64_t offset, char* buffer, size_t size) const {
    if (offset >= bytes_.size()) return 0;
    return bytes_.copy(buffer, size, static_cast<size_t>(offset));
}

uint64_t FileBytes::Size() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_, &size)) RaiseLastError();
    return static_cast<uint64_t>(size.QuadPart);
}

size_t FileBytes::ReadAt(uint64_t offset, char* buffer, size_t size) const {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    DWORD wanted = static_cast<DWORD>(std::min<size_t>(size, kPieceSize));
    if (!::ReadFile(file_, buffer, wanted, &read, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        RaiseLastError();
    }
    return read;
}

void ForEachPiece(const ByteSource& source, uint64_t offset, uint64_t size,
                  const std::function<void(std::string_view piece)>& use) {
    std::vector<char> piece(static_cast<size_t>(std::min<uint64_t>(size, kPieceSize)));
    while (size > 0) {
        size_t length = static_cast<size_t>(std::min<uint64_t>(size, piece.size()));
        ReadAll(source, offset, piece.data(), length);
        use({piece.data(), length});
        offset += length;
        size -= length;
    }
}

std::string ReadExactly(const ByteSource& source, uint64_t offset, size_t size) {
    std::string bytes(size, '\0');
    ReadAll(source, offset, bytes.data(), size);
    return bytes;
}

} // namespace bytes
