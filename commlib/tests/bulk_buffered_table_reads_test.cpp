#include "buffered_table_reads.h"
#include "bulk_description.h"
#include "bulk_script_link.h"
#include "lzo_decompress.h"

#ifdef QV_MINILZO
#include "minilzo.h"
#else
#include <lzo/lzo1x.h>
#endif

#include <gtest/gtest.h>

namespace qelvan {
namespace {

using testing::AnnounceChunks;
using testing::LinkReply;
using testing::LinkRequest;
using testing::Pattern;
using testing::ScriptLink;

std::vector<uint8_t> Compress(const std::vector<uint8_t>& in) {
    EXPECT_EQ(lzo_init(), LZO_E_OK);
    std::vector<uint8_t> out(LzoMaxCompressedSize(in.size())), work(LZO1X_1_MEM_COMPRESS);
    lzo_uint n = out.size();
    lzo1x_1_compress(in.data(), in.size(), out.data(), &n, work.data());
    out.resize(n);
    return out;
}

std::vector<uint8_t> Compressible(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t((i / 50) * 7);
    return v;
}

// A terminal with a buffered read: 1503 describes (or inlines) the data, 1504
// serves the buffer in blocks, 1502 releases it.
struct BufferedTerminal {
    std::vector<uint8_t> data; // what the caller should receive
    bool compress = false;
    bool inlineReply = false;
    uint16_t prepareReply = reply::kOk;
    int32_t descriptionBytes = 13;
    std::function<void(BufferDescription&)> lie = [](BufferDescription&) {};
    std::function<void(std::vector<uint8_t>&)> damage = [](std::vector<uint8_t>&) {};
    uint16_t blockReply = reply::kChunked;
    std::vector<uint16_t> commands;
    std::vector<std::vector<uint8_t>> prepares, blockParams;

    void Install(ScriptLink& link) {
        link.answer = [this](ScriptLink& l, const LinkRequest& r) { return Answer(l, r); };
    }

    std::vector<uint8_t> Buffer() const { return compress ? Compress(data) : data; }

    LinkReply Answer(ScriptLink& l, const LinkRequest& r) {
        commands.push_back(r.command);
        LinkReply rep;
        if (r.command == command::kPrepareBufferedRead) {
            prepares.push_back(r.data);
            rep.word = inlineReply ? reply::kInline : prepareReply;
            if (inlineReply) {
                rep.data = data;
                return rep;
            }
            auto buffer = Buffer();
            BufferDescription d{compress, int32_t(buffer.size()), uint32_t(data.size()),
                                ComputeDataHash(buffer.data(), buffer.size())};
            lie(d);
            rep.data.resize(13);
            rep.data[0] = d.compressed;
            StoreLE32(rep.data.data() + 1, uint32_t(d.downloadSize));
            StoreLE32(rep.data.data() + 5, d.finalSize);
            StoreLE32(rep.data.data() + 9, d.hash);
            rep.data.resize(size_t(descriptionBytes));
        } else if (r.command == command::kReadBufferRange) {
            blockParams.push_back(r.data);
            if (blockReply != reply::kChunked) {
                rep.word = blockReply;
                return rep;
            }
            auto buffer = Buffer();
            damage(buffer);
            int32_t offset = int32_t(LoadLE32(r.data.data())), length = int32_t(LoadLE32(r.data.data() + 4));
            return AnnounceChunks(l, r, {buffer.begin() + offset, buffer.begin() + offset + length}, 1024);
        }
        return rep;
    }
};

struct Call {
    uint16_t word;
    int32_t result;
};

Call Read(ScriptLink& link, std::vector<uint8_t>& out, int32_t capacity, uint16_t command = 9,
          int32_t paramLength = 0) {
    uint16_t word = command;
    BufferedReadRequest request{out.data(), paramLength, out.data(), capacity, 4096, 1000};
    int32_t r = ReadData2(link, &word, request);
    return {word, r};
}

using Commands = std::vector<uint16_t>;

TEST(ReadData2, DownloadsVerifiesAndReleases) {
    for (bool compress : {false, true}) {
        ScriptLink link(65536);
        BufferedTerminal term;
        term.data = Compressible(10000);
        term.compress = compress;
        term.Install(link);
        std::vector<uint8_t> out(10000);
        Call c = Read(link, out, 10000);
        EXPECT_EQ(c.result, 10000) << compress;
        EXPECT_EQ(c.word, reply::kOk);
        EXPECT_EQ(out, term.data);
        EXPECT_EQ(term.commands.front(), command::kPrepareBufferedRead);
        EXPECT_EQ(term.commands.back(), command::kTransferEnd);
        EXPECT_EQ(link.requests.front().timeoutMs, 1004);
        EXPECT_GE(link.rearms, 1);
    }
}

TEST(ReadData2, Outcomes) {
    struct Case {
        const char* name;
        std::function<void(BufferedTerminal&)> setup;
        int32_t capacity;
        int32_t result;
        uint16_t word;
        Commands commands;
    } cases[] = {
        {"inline", [](BufferedTerminal& t) { t.inlineReply = true; }, 300, 300, reply::kOk, {1503}},
        {"inline longer than the capacity",
         [](BufferedTerminal& t) { t.inlineReply = true; },
         299,
         -100,
         reply::kInline,
         {1503}},
        {"final size 0",
         [](BufferedTerminal& t) { t.lie = [](BufferDescription& d) { d.finalSize = 0; }; },
         300,
         0,
         reply::kOk,
         {1503}},
        {"nothing to download",
         [](BufferedTerminal& t) { t.lie = [](BufferDescription& d) { d.downloadSize = -1; }; },
         300,
         0,
         reply::kOk,
         {1503}},
        {"capacity one byte short", [](BufferedTerminal&) {}, 299, -100, reply::kOk, {1503, 1502}},
        {"negative capacity", [](BufferedTerminal&) {}, -1, -100, reply::kOk, {1503, 1502}},
        {"prepare refused",
         [](BufferedTerminal& t) { t.prepareReply = reply::kFailed; },
         300,
         -1,
         reply::kFailed,
         {1503}},
        {"hash mismatch",
         [](BufferedTerminal& t) { t.lie = [](BufferDescription& d) { d.hash ^= 1; }; },
         300,
         0,
         reply::kOk,
         {1503, 1504, 1504, 1504, 1504, 1504, 1502}},
        {"block read ended",
         [](BufferedTerminal& t) { t.blockReply = reply::kFailed; },
         300,
         -2,
         reply::kOk,
         {1503, 1504, 1502}},
        {"short description",
         [](BufferedTerminal& t) { t.descriptionBytes = 12; },
         300,
         0,
         reply::kOk,
         {1503, 1502}},
        {"final size other than the plain download",
         [](BufferedTerminal& t) { t.lie = [](BufferDescription& d) { d.finalSize -= 1; }; },
         300,
         0,
         reply::kOk,
         {1503, 1504, 1502}},
    };
    for (const Case& c : cases) {
        ScriptLink link(65536);
        BufferedTerminal term;
        term.data = Pattern(300);
        c.setup(term);
        term.Install(link);
        std::vector<uint8_t> out(size_t(std::max(c.capacity, 0)) + 32, 0xEE);
        Call call = Read(link, out, c.capacity);
        EXPECT_EQ(call.result, c.result) << c.name;
        EXPECT_EQ(call.word, c.word) << c.name;
        EXPECT_EQ(term.commands, c.commands) << c.name;
        for (size_t i = size_t(std::max(c.capacity, 0)); i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << c.name;
        EXPECT_GE(link.rearms, 1) << c.name;
    }
}

TEST(ReadData2, CompressedFailures) {
    struct Case {
        const char* name;
        std::function<void(BufferedTerminal&)> setup;
        Commands commands;
    } cases[] = {
        // The hash covers the damaged stream, so only decompression can notice.
        {"damaged stream",
         [](BufferedTerminal& t) {
             auto damaged = t.Buffer();
             damaged.resize(damaged.size() / 2);
             t.lie = [damaged](BufferDescription& d) {
                 d.downloadSize = int32_t(damaged.size());
                 d.hash = ComputeDataHash(damaged.data(), damaged.size());
             };
             t.damage = [damaged](std::vector<uint8_t>& b) { b = damaged; };
         },
         {1503, 1504, 1502}},
        {"final size other than the stream's",
         [](BufferedTerminal& t) { t.lie = [](BufferDescription& d) { d.finalSize -= 1; }; },
         {1503, 1504, 1502}},
        {"download larger than LZO can make",
         [](BufferedTerminal& t) {
             t.lie = [](BufferDescription& d) {
                 d.downloadSize = int32_t(LzoMaxCompressedSize(d.finalSize) + 1);
             };
         },
         {1503, 1502}},
    };
    for (const Case& c : cases) {
        ScriptLink link(65536);
        BufferedTerminal term;
        term.data = Compressible(5000);
        term.compress = true;
        c.setup(term);
        term.Install(link);
        std::vector<uint8_t> out(5000 + 32, 0xEE);
        Call call = Read(link, out, 5000);
        EXPECT_EQ(call.result, 0) << c.name;
        EXPECT_EQ(term.commands, c.commands) << c.name;
        for (size_t i = 5000; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << c.name;
    }
}

TEST(ReadData2, SendsAtMostEightParameterBytes) {
    ScriptLink link(65536);
    BufferedTerminal term;
    term.data = Pattern(100);
    term.Install(link);
    std::vector<uint8_t> out(100);
    for (int i = 0; i < 10; ++i)
        out[size_t(i)] = uint8_t(0xA0 + i);
    Read(link, out, 100, 0x1234, 10);
    EXPECT_EQ(term.prepares.front(),
              (std::vector<uint8_t>{1, 0x34, 0x12, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}));
}

TEST(ReadTable, SendsTheTableIdInThePrepareRequest) {
    ScriptLink link(65536);
    BufferedTerminal term;
    term.data = Pattern(400);
    term.Install(link);
    std::vector<uint8_t> out(500);
    int32_t capacity = 500;
    EXPECT_EQ(ReadTable(link, 0x105, 100, out.data(), capacity), 400);
    EXPECT_EQ(term.prepares.front(), (std::vector<uint8_t>{1, 7, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(link.requests.front().timeoutMs, 1004);
}

TEST(ReadAny, RoutesTableCommandsThroughTheBufferedRead) {
    ScriptLink link(65536);
    BufferedTerminal term;
    term.data = Pattern(20000);
    term.Install(link);
    std::vector<uint8_t> out(20000);
    uint16_t word = 7;
    EXPECT_EQ(ReadAny(link, &word, out.data(), 20000, 1, 100, 1000), 20000);
    ASSERT_FALSE(term.blockParams.empty());
    EXPECT_EQ(LoadLE32(term.blockParams.front().data() + 4), 8192u); // maxChunk raised
}

TEST(ReadAny, OtherCommandsTakeTheVerifiedChunkedRead) {
    ScriptLink link(65536);
    link.answer = [](ScriptLink&, const LinkRequest&) {
        LinkReply rep;
        rep.word = reply::kOk; // not a read answer: every attempt fails
        return rep;
    };
    std::vector<uint8_t> out(100);
    uint16_t word = 5;
    EXPECT_EQ(ReadAny(link, &word, out.data(), 100, 0, 100, 1000), 0);
    EXPECT_EQ(word, sentinel::kNoReply);
    EXPECT_EQ(link.requests.size(), 6u);
    EXPECT_EQ(link.requests.front().command, 5);
}

TEST(ReadAny, FallsBackToTheChunkedReadWhenTheTerminalLacksTheBufferedRead) {
    ScriptLink link(65536);
    auto data = Pattern(3000);
    link.answer = [&](ScriptLink& l, const LinkRequest& r) {
        if (r.command == command::kPrepareBufferedRead) {
            LinkReply rep;
            rep.word = reply::kUnknownCommand;
            return rep;
        }
        return AnnounceChunks(l, r, data, 1024);
    };
    std::vector<uint8_t> out(3000);
    for (int i = 0; i < 12; ++i)
        out[size_t(i)] = uint8_t(i + 1);
    uint16_t word = 11;
    EXPECT_EQ(ReadAny(link, &word, out.data(), 3000, 12, 100, 1000), 3000);
    EXPECT_EQ(word, reply::kOk);
    ASSERT_EQ(link.requests.size(), 2u);
    EXPECT_EQ(link.requests[1].command, 11);
    EXPECT_EQ(link.requests[1].data.size(), 12u); // all parameter bytes
    EXPECT_EQ(out, data);
}

TEST(ReadAny, PrepareAnsweredWith2001GivesZero) {
    ScriptLink link(65536);
    BufferedTerminal term;
    term.prepareReply = reply::kFailed;
    term.Install(link);
    std::vector<uint8_t> out(100);
    uint16_t word = 7;
    EXPECT_EQ(ReadAny(link, &word, out.data(), 100, 1, 100, 1000), 0);
    EXPECT_EQ(word, reply::kFailed);
    uint16_t word2 = 7;
    BufferedReadRequest request{out.data(), 1, out.data(), 100, 100, 1000};
    EXPECT_EQ(ReadData2(link, &word2, request), -1);
}

} // namespace
} // namespace qelvan
