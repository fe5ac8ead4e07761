#include "bulk_script_link.h"
#include "upload.h"

#include <gtest/gtest.h>

namespace qelvan {
namespace {

using testing::LinkReply;
using testing::LinkRequest;
using testing::Pattern;
using testing::ScriptLink;

std::vector<const LinkRequest*> Of(const ScriptLink& link, uint16_t command) {
    std::vector<const LinkRequest*> out;
    for (const auto& r : link.requests)
        if (r.command == command) out.push_back(&r);
    return out;
}

LinkReply Word(uint16_t word) {
    LinkReply r;
    r.word = word;
    return r;
}

TEST(SendData, ChunksAreTheReceiveBufferLessTheHeader) {
    struct Case {
        int32_t buffer, length;
        std::vector<size_t> chunks;
    } cases[] = {{1032, 1025, {1024, 1}}, {65536, 1025, {1025}}, {65536, 65529, {65528, 1}}};
    for (const Case& c : cases) {
        ScriptLink link(c.buffer);
        auto data = Pattern(size_t(c.length));
        ASSERT_EQ(SendData(link, data.data(), c.length, 1000), 1);
        auto announce = Of(link, command::kUploadAnnounce);
        ASSERT_EQ(announce.size(), 1u);
        EXPECT_EQ(LoadLE32(announce[0]->data.data()), uint32_t(c.length));
        EXPECT_EQ(announce[0]->replyCapacity, 16);
        auto chunks = Of(link, command::kUploadChunk);
        ASSERT_EQ(chunks.size(), c.chunks.size());
        std::vector<uint8_t> joined;
        for (size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i]->data.size(), c.chunks[i]);
            EXPECT_TRUE(chunks[i]->keepReaderPaused);
            joined.insert(joined.end(), chunks[i]->data.begin(), chunks[i]->data.end());
        }
        EXPECT_EQ(joined, data);
        EXPECT_EQ(link.rearms, 1);
    }
}

TEST(SendData, EmptyAndNegativeLengthsSendNoChunk) {
    struct Case {
        int32_t length;
        uint16_t announceReply;
        int32_t result;
    } cases[] = {{0, reply::kOk, 1}, {0, reply::kFailed, 1}, {-5, reply::kOk, 0}};
    for (const Case& c : cases) {
        ScriptLink link;
        link.answer = [&](ScriptLink&, const LinkRequest&) { return Word(c.announceReply); };
        uint8_t byte = 0;
        EXPECT_EQ(SendData(link, &byte, c.length, 1000), c.result);
        ASSERT_EQ(link.requests.size(), 1u);
        EXPECT_EQ(int32_t(LoadLE32(link.requests[0].data.data())), c.length);
        EXPECT_EQ(link.rearms, 1);
    }
}

TEST(SendData, NullDataIsRefusedWithoutSending) {
    ScriptLink link;
    EXPECT_EQ(SendData(link, nullptr, 10, 1000), 0);
    EXPECT_TRUE(link.requests.empty());
}

TEST(SendData, RefusedChunkGoesAgainUnderTheSameNumber) {
    ScriptLink link;
    int chunkCalls = 0;
    link.answer = [&](ScriptLink&, const LinkRequest& r) {
        if (r.command != command::kUploadChunk) return Word(reply::kOk);
        return Word(++chunkCalls == 1 ? reply::kFailed : reply::kChunkAccepted);
    };
    auto data = Pattern(1500);
    ASSERT_EQ(SendData(link, data.data(), 1500, 1000), 1);
    auto chunks = Of(link, command::kUploadChunk);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[1]->number, chunks[0]->number);
    EXPECT_EQ(chunks[1]->data, chunks[0]->data);
    EXPECT_EQ(chunks[2]->number, uint16_t(chunks[1]->number + 1));
}

// A try whose every send failed never advanced the number: stepping it back
// would send the chunk under the previous chunk's number.
TEST(SendData, UnsentChunkKeepsItsOwnNumber) {
    ScriptLink link;
    int chunkCalls = 0;
    link.answer = [&](ScriptLink&, const LinkRequest& r) {
        if (r.command == command::kUploadChunk && ++chunkCalls == 2) {
            LinkReply none = Word(0xFFFE);
            none.sent = false;
            return none;
        }
        return Word(reply::kOk);
    };
    auto data = Pattern(2048);
    ASSERT_EQ(SendData(link, data.data(), 2048, 1000), 1);
    auto chunks = Of(link, command::kUploadChunk);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[1]->number, uint16_t(chunks[0]->number + 1));
    EXPECT_EQ(chunks[2]->number, chunks[1]->number);
}

TEST(SendData, AbandonsAChunkAfterFiveTries) {
    ScriptLink link;
    link.answer = [](ScriptLink&, const LinkRequest& r) {
        return Word(r.command == command::kUploadChunk ? reply::kBusy : reply::kOk);
    };
    auto data = Pattern(3000);
    EXPECT_EQ(SendData(link, data.data(), 3000, 1000), 0);
    EXPECT_EQ(Of(link, command::kUploadChunk).size(), 5u);
    EXPECT_EQ(link.rearms, 1);
}

TEST(DataTimeout, FirstUploadSetsItAndLaterOnesKeepIt) {
    ScriptLink link;
    auto data = Pattern(10);
    SendData(link, data.data(), 10, 700);
    int32_t learned = link.dataTimeout();
    EXPECT_EQ(learned, (0 + 700 + 300) / 2);
    SendData(link, data.data(), 10, 9000);
    EXPECT_EQ(Of(link, command::kUploadAnnounce)[1]->timeoutMs, 9000);
    EXPECT_EQ(Of(link, command::kUploadChunk)[1]->timeoutMs, learned);
}

TEST(DataTimeout, RecomputedAfterThe1stAnd11thChunk) {
    ScriptLink link;
    link.setDataTimeout(1000);
    link.answer = [](ScriptLink&, const LinkRequest& r) {
        LinkReply ok;
        ok.elapsedMs = r.command == command::kUploadAnnounce ? 100 : 300;
        return ok;
    };
    auto data = Pattern(1024 * 12);
    ASSERT_EQ(SendData(link, data.data(), int32_t(data.size()), 1000), 1);
    auto chunks = Of(link, command::kUploadChunk);
    // 400 ms for the announcement and the first chunk: (400 + 1000 + 300) / 2.
    EXPECT_EQ(chunks[1]->timeoutMs, 850);
    EXPECT_EQ(chunks[10]->timeoutMs, 850);
    // After 11 chunks, 3400 ms: (309 + 850 + 300) / 2 = 729.
    EXPECT_EQ(chunks[11]->timeoutMs, 729);
}

TEST(DataTimeout, GrowsBy500PerExchangeThatWaitedInVain) {
    ScriptLink link;
    link.setDataTimeout(1000);
    int chunkCalls = 0;
    link.answer = [&](ScriptLink&, const LinkRequest& r) {
        LinkReply ok;
        if (r.command == command::kUploadChunk && ++chunkCalls == 2) ok.timeouts = 3;
        return ok;
    };
    auto data = Pattern(1024 * 3);
    ASSERT_EQ(SendData(link, data.data(), int32_t(data.size()), 1000), 1);
    auto chunks = Of(link, command::kUploadChunk);
    EXPECT_EQ(chunks[2]->timeoutMs, chunks[1]->timeoutMs + 500);
}

TEST(DataTimeout, AnUnansweredExchangeAt5000AbandonsAtOnce) {
    ScriptLink link;
    link.setDataTimeout(4600);
    int chunkCalls = 0;
    link.answer = [&](ScriptLink&, const LinkRequest& r) {
        LinkReply rep;
        rep.elapsedMs = 4300;
        if (r.command != command::kUploadChunk) return LinkReply{};
        ++chunkCalls;
        if (chunkCalls == 2) rep.timeouts = 1;
        if (chunkCalls == 3) rep = Word(0xFFFE), rep.timeouts = 4;
        return rep;
    };
    auto data = Pattern(1024 * 5);
    EXPECT_EQ(SendData(link, data.data(), int32_t(data.size()), 1000), 0);
    auto chunks = Of(link, command::kUploadChunk);
    ASSERT_EQ(chunks.size(), 3u); // no further try, though tries remain
    EXPECT_EQ(chunks[1]->timeoutMs, 4600);
    EXPECT_EQ(link.dataTimeout(), 5600);
}

// --- upload with a command ---

struct CmdTerminal {
    uint16_t hashWord = reply::kOk;
    int32_t hashDelta = 0;
    uint16_t commandReply = reply::kOk;
    std::vector<uint16_t> releaseReplies{reply::kOk};

    void Install(ScriptLink& link) {
        link.answer = [this, received = std::vector<uint8_t>()](ScriptLink&, const LinkRequest& r) mutable {
            LinkReply rep;
            if (r.command == command::kUploadAnnounce) received.clear();
            if (r.command == command::kUploadChunk)
                received.insert(received.end(), r.data.begin(), r.data.end());
            if (r.command == command::kUploadHash) {
                rep.word = hashWord;
                rep.data.resize(4);
                StoreLE32(rep.data.data(),
                          ComputeDataHash(received.data(), received.size()) + uint32_t(hashDelta));
            }
            if (r.command == 77) rep.word = commandReply, rep.value = 42;
            if (r.command == command::kTransferEnd) {
                rep.word = releaseReplies.front();
                if (releaseReplies.size() > 1) releaseReplies.erase(releaseReplies.begin());
            }
            return rep;
        };
    }
};

std::vector<uint16_t> Commands(const ScriptLink& link) {
    std::vector<uint16_t> out;
    for (const auto& r : link.requests)
        if (r.command != command::kUploadChunk) out.push_back(r.command);
    return out;
}

TEST(SendCmdData, RunsUploadHashCommandAndRelease) {
    struct Case {
        const char* name;
        CmdTerminal term;
        int32_t result;
        uint16_t word;
        std::vector<uint16_t> sequence;
    } cases[] = {
        {"verified", {}, 0, reply::kOk, {1500, 119, 77, 1502}},
        {"no hash query", {reply::kUnknownCommand, 5}, 0, reply::kOk, {1500, 119, 77, 1502}},
        {"wrong hash", {reply::kOk, 1}, 0, 77, {1500, 119}},
        {"hash query failed", {reply::kFailed}, 0, 77, {1500, 119}},
        {"command 2004", {reply::kOk, 0, reply::kDoneAlt}, 0, reply::kOk, {1500, 119, 77, 1502}},
        {"command refused", {reply::kOk, 0, reply::kFailed}, 42, reply::kFailed, {1500, 119, 77}},
        {"release twice",
         {reply::kOk, 0, reply::kOk, {reply::kFailed, reply::kFailed}},
         0,
         reply::kOk,
         {1500, 119, 77, 1502, 1502}},
    };
    for (Case& c : cases) {
        ScriptLink link;
        c.term.Install(link);
        auto data = Pattern(2000);
        uint8_t param[3] = {1, 2, 3};
        uint16_t word = 77;
        EXPECT_EQ(SendCommandWithData(link, &word, data.data(), 2000, param, 3, 250), c.result) << c.name;
        EXPECT_EQ(word, c.word) << c.name;
        EXPECT_EQ(Commands(link), c.sequence) << c.name;
        for (const auto& r : link.requests) {
            if (r.command == 77) {
                EXPECT_EQ(r.timeoutMs, 1000) << c.name;
                EXPECT_EQ(r.data, std::vector<uint8_t>(param, param + 3));
            }
            if (r.command == command::kTransferEnd) {
                EXPECT_EQ(r.timeoutMs, 3000) << c.name;
            }
        }
    }
}

TEST(SendCmdData, EmptyUploadExpectsHashZero) {
    ScriptLink link;
    CmdTerminal term;
    term.Install(link);
    uint16_t word = 77;
    SendCommandWithData(link, &word, nullptr, 0, nullptr, 0, 250);
    EXPECT_EQ(word, reply::kOk);
    EXPECT_EQ(Commands(link), (std::vector<uint16_t>{1500, 119, 77, 1502}));
}

TEST(SendCmdData, FailedUploadStopsWithNoReply) {
    ScriptLink link;
    link.answer = [](ScriptLink&, const LinkRequest&) { return Word(reply::kFailed); };
    auto data = Pattern(10);
    uint16_t word = 77;
    EXPECT_EQ(SendCommandWithData(link, &word, data.data(), 10, nullptr, 0, 250), 0);
    EXPECT_EQ(word, 0xFFFE);
    EXPECT_EQ(Commands(link), (std::vector<uint16_t>{1500}));
}

TEST(SendCmdData, BadParameterLengthsSendNothing) {
    for (int32_t paramLength : {-1, 4}) {
        ScriptLink link;
        auto data = Pattern(10);
        uint16_t word = 77;
        EXPECT_EQ(SendCommandWithData(link, &word, data.data(), 10, nullptr, paramLength, 250), 0);
        EXPECT_EQ(word, 0xFFFD);
        EXPECT_TRUE(link.requests.empty());
    }
}

} // namespace
} // namespace qelvan
