// Packets exchanged with a terminal, in both directions.
//
// Every packet is an 8-byte header followed by its data. All fields are
// unsigned 16-bit little-endian values; multi-byte values inside the data are
// little-endian too.
//
//   offset  0       2        4           6             8
//           +-------+--------+-----------+-------------+------------------+
//           |command|checksum| sessionId | replyNumber | data (n >= 0)    |
//           +-------+--------+-----------+-------------+------------------+
//
//   kind                 command       sessionId            replyNumber
//   request              command code  session id           session's reply number
//   reply                reply code    reply value          number of the request answered
//   device event         500           event code           event number (0 = unnumbered)
//   event acknowledgement 2000         session id           the event's number (8 bytes in all)
//   chunk data packet    (ignored)     chunk index          number of the request answered
//
// `checksum` is the Internet checksum (RFC 1071) of the whole packet computed
// with the field itself set to 0.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace qelvan {

static_assert(std::endian::native == std::endian::little, "the wire format is read in place");

struct PacketHeader {
    uint16_t command;
    uint16_t checksum;
    uint16_t sessionId;
    uint16_t replyNumber;
};
static_assert(sizeof(PacketHeader) == 8, "the header is exactly 8 bytes on the wire");
static_assert(offsetof(PacketHeader, checksum) == 2);
static_assert(offsetof(PacketHeader, sessionId) == 4);
static_assert(offsetof(PacketHeader, replyNumber) == 6);

constexpr size_t kHeaderSize = sizeof(PacketHeader);

// Command codes (the `command` word of a request).
namespace command {
constexpr uint16_t kConnect = 1000;
constexpr uint16_t kDisconnect = 1001;
constexpr uint16_t kAuthenticate = 1102;
constexpr uint16_t kUploadHash = 119;
constexpr uint16_t kUploadAnnounce = 1500;
constexpr uint16_t kUploadChunk = 1501;
constexpr uint16_t kTransferEnd = 1502;
constexpr uint16_t kPrepareBufferedRead = 1503;
constexpr uint16_t kReadBufferRange = 1504;
constexpr uint16_t kReadTable = 7;
} // namespace command

// Reply codes (the `command` word of a reply).
namespace reply {
constexpr uint16_t kOk = 2000;
constexpr uint16_t kFailed = 2001;
constexpr uint16_t kChunkAccepted = 2002;
constexpr uint16_t kBusy = 2003;
constexpr uint16_t kDoneAlt = 2004;
constexpr uint16_t kAuthRequired = 2005;
constexpr uint16_t kUnknownCommand = 0xFFFF;
constexpr uint16_t kChunked = 1500;
constexpr uint16_t kInline = 1501;
} // namespace reply

constexpr uint16_t kDeviceEvent = 500;
constexpr uint16_t kEventAck = 2000;

// Values written into a caller's 16-bit command word instead of a reply code:
// -2, -3 and -5 in 16-bit two's complement.
namespace sentinel {
constexpr uint16_t kNoReply = 0xFFFE;           // -2: an exchange used all its attempts, an upload failed
constexpr uint16_t kTooLarge = 0xFFFD;          // -3: the request does not fit the receive buffer
constexpr uint16_t kChunkedReadFailed = 0xFFFB; // -5: capacity too small, damaged or missing chunks
} // namespace sentinel

uint16_t ComputeChecksum(const void* data, size_t length);

// A 32-bit hash of a data block, from 0 to 0xFEFFFE; the terminal computes the same.
uint32_t ComputeDataHash(const void* data, size_t length);

PacketHeader ReadHeader(const uint8_t* packet);

// Writes header and data into `out` and stores the checksum. Returns the packet's
// length, or 0 when 8 + dataLength bytes do not fit `capacity`.
size_t BuildPacket(uint8_t* out, size_t capacity, uint16_t commandCode, uint16_t sessionId,
                   uint16_t replyNumber, const void* data, size_t dataLength);

// Checks a received packet of `length` bytes. The checksum field is left 0 in the
// buffer. A block shorter than the header is invalid and is not touched.
bool VerifyPacket(uint8_t* packet, size_t length);

inline uint32_t LoadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}
inline uint16_t LoadLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline void StoreLE16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }

} // namespace qelvan
