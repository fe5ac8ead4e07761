#include "CraftedCabinet.h"

#include <cstdint>

namespace {

constexpr size_t kHeaderSize = 36;
constexpr size_t kFolderSize = 8;
constexpr size_t kBlockSize = 32768;
constexpr uint16_t kDosDate = (2024 - 1980) << 9 | 1 << 5 | 1; // 1 January 2024
constexpr uint16_t kDosTime = 12 << 11;                        // noon

void Put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

std::string FileRecords(const std::vector<CraftedEntry>& entries, std::string& data) {
    std::string records;
    for (const CraftedEntry& entry : entries) {
        Put32(records, static_cast<uint32_t>(entry.content.size()));
        Put32(records, static_cast<uint32_t>(data.size()));
        Put16(records, 0);
        Put16(records, kDosDate);
        Put16(records, kDosTime);
        Put16(records, entry.utf8Name ? 0xA0 : 0x20); // archive, and UTF-8 name
        records += entry.name;
        records += '\0';
        data += entry.content;
    }
    return records;
}

std::string DataBlocks(const std::string& data, uint16_t& count) {
    std::string blocks;
    count = 0;
    for (size_t at = 0; at < data.size(); at += kBlockSize, ++count) {
        std::string piece = data.substr(at, kBlockSize);
        Put32(blocks, 0);
        Put16(blocks, static_cast<uint32_t>(piece.size()));
        Put16(blocks, static_cast<uint32_t>(piece.size()));
        blocks += piece;
    }
    return blocks;
}

} // namespace

std::string CraftCabinet(const std::vector<CraftedEntry>& entries) {
    std::string data;
    std::string files = FileRecords(entries, data);
    uint16_t blockCount = 0;
    std::string blocks = DataBlocks(data, blockCount);
    size_t dataStart = kHeaderSize + kFolderSize + files.size();

    std::string cabinet = "MSCF";
    Put32(cabinet, 0);
    Put32(cabinet, static_cast<uint32_t>(dataStart + blocks.size()));
    Put32(cabinet, 0);
    Put32(cabinet, kHeaderSize + kFolderSize);
    Put32(cabinet, 0);
    cabinet += '\x03';
    cabinet += '\x01';
    Put16(cabinet, 1);
    Put16(cabinet, static_cast<uint32_t>(entries.size()));
    Put16(cabinet, 0);
    Put16(cabinet, 0x5156); // set id
    Put16(cabinet, 0);

    Put32(cabinet, static_cast<uint32_t>(dataStart));
    Put16(cabinet, blockCount);
    Put16(cabinet, 0); // stored, not compressed
    return cabinet + files + blocks;
}
