// The bulk exports against the simulated terminal, through a real session.
#include "bulk_terminal.h"
#include "packet.h"
#include "sim_terminal.h"
#include "transport_files.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace qvtest;

std::vector<uint8_t> Bytes(size_t n, uint32_t seed = 5) {
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    return v;
}

std::vector<uint8_t> Compressible(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i / 100);
    return v;
}

struct Fixture {
    Terminal term;
    EventLog log;
    Session session{OpenThreaded(term, log)};
};

std::vector<uint8_t> Uploaded(Terminal& t, int32_t* announced = nullptr, int32_t* chunks = nullptr) {
    std::vector<uint8_t> out(1 << 20);
    out.resize(size_t(simterm_bulk_uploaded(t.get(), out.data(), int32_t(out.size()), announced, chunks)));
    return out;
}

TEST(BulkExports, UploadGoesInChunksOfTheReceiveBufferLessTheHeader) {
    struct Case {
        const char* name;
        size_t length;
        std::vector<size_t> chunks;
    } cases[] = {{"TCP sim", 100000, {65528, 34472}}, {"COM sim", 1025, {1024, 1}}};
    for (const Case& c : cases) {
        simterm_set_name(c.name);
        Fixture f;
        ASSERT_TRUE(f.session) << c.name;
        simterm_bulk_upload_sink(f.term.get(), 1);
        auto data = Bytes(c.length);
        EXPECT_EQ(QELVAN_SENDDATA(f.session.get(), data.data(), int32_t(c.length), 1000), 1) << c.name;
        int32_t announced = 0, chunks = 0;
        EXPECT_EQ(Uploaded(f.term, &announced, &chunks), data) << c.name;
        EXPECT_EQ(announced, int32_t(c.length));
        EXPECT_EQ(size_t(chunks), c.chunks.size()) << c.name;
        std::vector<size_t> wire;
        for (const WirePacket& p : f.term.Received(1501))
            wire.push_back(p.data.size());
        EXPECT_EQ(wire, c.chunks) << c.name;
    }
    simterm_set_name("TCP simulated terminal");
}

TEST(BulkExports, UploadWithCommandVerifiesRunsAndReleases) {
    for (int32_t hashQuery : {1, 0}) {
        Fixture f;
        simterm_bulk_upload_sink(f.term.get(), hashQuery);
        auto data = Bytes(70000);
        uint8_t param[2] = {9, 8};
        uint16_t word = 321;
        QELVAN_SENDCMDDATA(f.session.get(), &word, data.data(), int32_t(data.size()), param, 2, 1000);
        EXPECT_EQ(word, 2000) << hashQuery;
        std::vector<uint16_t> commands;
        for (const WirePacket& p : f.term.Received())
            if (p.command != 1000 && p.command != 1501) commands.push_back(p.command);
        EXPECT_EQ(commands, (std::vector<uint16_t>{1500, 119, 321, 1502})) << hashQuery;
        auto cmd = f.term.Received(321);
        ASSERT_EQ(cmd.size(), 1u);
        EXPECT_EQ(cmd[0].data, (std::vector<uint8_t>{9, 8}));
    }
}

TEST(BulkExports, DownloadSurvivesDroppedDuplicatedReorderedAndDamagedChunks) {
    Fixture f;
    auto data = Bytes(20000);
    simterm_bulk_serve(f.term.get(), 55, data.data(), int32_t(data.size()), 1024, 0);
    SimBulkFaults first{0b1000, 0b1, 0b100000, 1, 0};
    SimBulkFaults second{0b11, 0, 0, 0, 0};
    simterm_bulk_faults(f.term.get(), 1, &first);
    simterm_bulk_faults(f.term.get(), 2, &second);
    std::vector<uint8_t> out(20000 + 16, 0xEE);
    uint16_t word = 55;
    EXPECT_EQ(QELVAN_READDATA1(f.session.get(), &word, out.data(), 20000, 0, 1, 900), 20000);
    EXPECT_EQ(word, 2000);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 20000), data);
    EXPECT_EQ(out[20000], 0xEE);
    // Attempt 1 (reversed) keeps chunks 19 to 6 and stops at the damaged 5;
    // attempt 2 adds 2 to 5; attempt 3 brings 0 and 1.
    EXPECT_EQ(f.term.Received(55).size(), 3u);
}

TEST(BulkExports, DownloadInlineAndRefusals) {
    struct Case {
        int32_t capacity;
        int32_t inlineReply;
        int32_t result;
        uint16_t word;
        size_t attempts;
    } cases[] = {{1124, 1, 100, 2000, 1}, {2048, 1, 0, 1501, 6}, {99, 0, 0, 0xFFFB, 6}};
    for (const Case& c : cases) {
        Fixture f;
        auto data = Bytes(100);
        simterm_bulk_serve(f.term.get(), 56, data.data(), 100, 64, c.inlineReply);
        std::vector<uint8_t> out(size_t(c.capacity) + 16, 0xEE);
        uint16_t word = 56;
        EXPECT_EQ(QELVAN_READDATA1(f.session.get(), &word, out.data(), c.capacity, 0, 1, 300), c.result);
        EXPECT_EQ(word, c.word) << c.capacity;
        EXPECT_EQ(f.term.Received(56).size(), c.attempts) << c.capacity;
        for (size_t i = size_t(c.capacity); i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE);
    }
}

TEST(BulkExports, ChunkedReplyEndsWithTheReaderReadingEventsAgain) {
    Fixture f;
    auto data = Bytes(3000);
    simterm_bulk_serve(f.term.get(), 57, data.data(), 3000, 1024, 0);
    std::vector<uint8_t> out(3000);
    uint16_t word = 57;
    ASSERT_EQ(QELVAN_READDATA1(f.session.get(), &word, out.data(), 3000, 0, 1, 300), 3000);
    simterm_queue_event(f.term.get(), 77, 4321, "ab", 2, 0);
    EXPECT_TRUE(f.log.WaitFor(1));
}

TEST(BulkExports, ReadMemoryInBlocks) {
    Fixture f;
    auto buffer = Bytes(120000);
    simterm_bulk_buffer(f.term.get(), buffer.data(), int32_t(buffer.size()), 16384);
    std::vector<uint8_t> out(100000);
    EXPECT_EQ(QELVAN_READMEMORY(f.session.get(), 1504, 1000, 100000, 32768, 5, out.data()), 100000);
    EXPECT_EQ(out, std::vector<uint8_t>(buffer.begin() + 1000, buffer.begin() + 101000));
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    for (const WirePacket& p : f.term.Received(1504))
        blocks.emplace_back(qelvan::LoadLE32(p.data.data()), qelvan::LoadLE32(p.data.data() + 4));
    EXPECT_EQ(blocks, (std::vector<std::pair<uint32_t, uint32_t>>{
                          {1000, 32768}, {33768, 32768}, {66536, 32768}, {99304, 1696}}));
}

TEST(BulkExports, BufferedReadsCompressedAndPlain) {
    for (int32_t compress : {1, 0}) {
        Fixture f;
        auto data = Compressible(50000);
        simterm_bulk_buffered(f.term.get(), 9, data.data(), int32_t(data.size()), compress, 8192);
        std::vector<uint8_t> out(50000);
        uint16_t word = 9;
        EXPECT_EQ(QELVAN_READDATA2(f.session.get(), &word, out.data(), 50000, 0, 4096, 1000), 50000);
        EXPECT_EQ(word, 2000);
        EXPECT_EQ(out, data);
        EXPECT_EQ(f.term.Received(1502).size(), 1u);
    }
}

TEST(BulkExports, TableReadSendsItsIdInThePrepareRequest) {
    Fixture f;
    auto data = Compressible(3000);
    simterm_bulk_buffered(f.term.get(), 7, data.data(), int32_t(data.size()), 1, 1024);
    std::vector<uint8_t> out(4000);
    int32_t capacity = 4000;
    EXPECT_EQ(QELVAN_READDB(f.session.get(), 0x105, 100, out.data(), &capacity), 3000);
    EXPECT_EQ(capacity, 4000);
    auto prepare = f.term.Received(1503);
    ASSERT_EQ(prepare.size(), 1u);
    EXPECT_EQ(prepare[0].data, (std::vector<uint8_t>{1, 7, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3000), data);
}

TEST(BulkExports, GeneralReadFallsBackWhenTheBufferedReadIsUnknown) {
    Fixture f;
    auto data = Bytes(5000);
    simterm_bulk_buffered(f.term.get(), 9, data.data(), 10, 0, 1024); // knows command 9 only
    simterm_bulk_serve(f.term.get(), 11, data.data(), 5000, 1024, 0);
    std::vector<uint8_t> out(5000);
    out[0] = 0x42;
    uint16_t word = 11;
    EXPECT_EQ(QELVAN_READDATA(f.session.get(), &word, out.data(), 5000, 1, 100, 500), 5000);
    EXPECT_EQ(word, 2000);
    EXPECT_EQ(out, data);
    auto chunked = f.term.Received(11);
    ASSERT_EQ(chunked.size(), 1u);
    EXPECT_EQ(chunked[0].data, std::vector<uint8_t>{0x42});
}

TEST(BulkExports, PollingSessionDownloads) {
    Terminal term;
    Session session(OpenPolling(term));
    ASSERT_TRUE(session);
    auto data = Bytes(4000);
    simterm_bulk_serve(term.get(), 58, data.data(), 4000, 1000, 0);
    std::vector<uint8_t> out(4000);
    uint16_t word = 58;
    EXPECT_EQ(QELVAN_READDATA1(session.get(), &word, out.data(), 4000, 0, 1, 300), 4000);
    EXPECT_EQ(out, data);
}

// Without VARNEL_TERMINALREAD the reader cannot be interrupted: a download
// after an unanswered exchange waits for its pending read to end first.
TEST(BulkExports, TransportWithoutTerminalRead) {
    Terminal term;
    EventLog log;
    Session session(QELVAN_INIT(VariantFile("noterminalread").c_str(), term.handle(), 0, 0,
                                EventLog::Callback, log.context(), 0, 1000));
    ASSERT_TRUE(session);
    auto data = Bytes(30000);
    simterm_bulk_serve(term.get(), 62, data.data(), 30000, 4096, 0);
    SimBulkFaults lost{0b10, 0, 0, 0, 0};
    simterm_bulk_faults(term.get(), 1, &lost);
    std::vector<uint8_t> out(30000);
    uint16_t word = 62;
    EXPECT_EQ(QELVAN_READDATA1(session.get(), &word, out.data(), 30000, 0, 1, 300), 30000);
    EXPECT_EQ(out, data);
    EXPECT_EQ(term.Received(62).size(), 2u);
    simterm_queue_event(term.get(), 5, 999, "z", 1, 0);
    EXPECT_TRUE(log.WaitFor(1));
}

TEST(BulkExports, NullHandlesAndWordsFailCleanly) {
    uint16_t word = 5;
    uint8_t buf[16] = {};
    int32_t cap = 16;
    EXPECT_EQ(QELVAN_SENDDATA(nullptr, buf, 16, 100), 0);
    EXPECT_EQ(QELVAN_SENDCMDDATA(nullptr, &word, buf, 16, buf, 1, 100), 0);
    EXPECT_EQ(word, 0xFFFE);
    EXPECT_EQ(QELVAN_READDATA1(nullptr, nullptr, buf, 16, 0, 1, 100), 0);
    EXPECT_EQ(QELVAN_READMEMORY(nullptr, 1504, 0, 16, 16, 1, buf), -2);
    EXPECT_EQ(QELVAN_READDATA2(nullptr, &word, buf, 16, 0, 16, 100), -1);
    EXPECT_EQ(QELVAN_READDB(nullptr, 1, 16, buf, &cap), -1);
    EXPECT_EQ(QELVAN_READDATA(nullptr, nullptr, buf, 16, 0, 16, 100), 0);

    Fixture f;
    auto data = Bytes(100);
    simterm_bulk_buffered(f.term.get(), 7, data.data(), 100, 0, 1024);
    EXPECT_EQ(QELVAN_READDB(f.session.get(), 1, 100, nullptr, &cap), -100);
    EXPECT_EQ(QELVAN_READDB(f.session.get(), 1, 100, buf, nullptr), -100);
}

} // namespace
