#include "memory_block_reads.h"
#include "bulk_script_link.h"

#include <gtest/gtest.h>

namespace qelvan {
namespace {

using testing::AnnounceChunks;
using testing::LinkReply;
using testing::LinkRequest;
using testing::Pattern;
using testing::ScriptLink;

constexpr int32_t kCmd = 1504;
constexpr uint8_t kCanaryByte = 0xEE;

struct Block {
    int32_t offset, length;
    bool operator==(const Block&) const = default;
};

// A terminal buffer served by blocks; `fail` decides which block requests get
// an unusable answer (a chunk lost for good).
struct BufferTerminal {
    explicit BufferTerminal(std::vector<uint8_t> bytes) : buffer(std::move(bytes)) {}
    std::vector<uint8_t> buffer;
    std::function<bool(const Block&)> fail = [](const Block&) { return false; };
    std::vector<Block> blocks; // every block request, every attempt

    void Install(ScriptLink& link) {
        link.answer = [this](ScriptLink& l, const LinkRequest& r) {
            Block b{int32_t(LoadLE32(r.data.data())), int32_t(LoadLE32(r.data.data() + 4))};
            blocks.push_back(b);
            std::vector<uint8_t> part(buffer.begin() + b.offset, buffer.begin() + b.offset + b.length);
            if (!fail(b)) return AnnounceChunks(l, r, part, 1024);
            LinkReply lost = AnnounceChunks(l, r, {}, 1024); // announced, never sent
            StoreLE32(lost.data.data(), uint32_t(b.length));
            return lost;
        };
    }
    std::vector<Block> Distinct() const {
        std::vector<Block> out;
        for (const Block& b : blocks)
            if (out.empty() || !(out.back() == b)) out.push_back(b);
        return out;
    }
};

TEST(ReadMemory, SplitsTheRangeIntoBlocks) {
    ScriptLink link(65536);
    link.setMemoryChunk(32768);
    BufferTerminal term(Pattern(120000));
    term.Install(link);
    std::vector<uint8_t> out(100000);
    ASSERT_EQ(ReadMemory(link, kCmd, 7, 100000, 32768, 5, out.data()), 100000);
    EXPECT_EQ(term.blocks, (std::vector<Block>{{7, 32768}, {32775, 32768}, {65543, 32768}, {98311, 1696}}));
    EXPECT_EQ(out, std::vector<uint8_t>(term.buffer.begin() + 7, term.buffer.begin() + 100007));
    EXPECT_EQ(link.memoryChunk(), 32768);
    for (const auto& r : link.requests) {
        EXPECT_EQ(r.command, kCmd);
        EXPECT_EQ(r.timeoutMs, 32000);
    }
}

TEST(ReadMemory, ShrinksFailingBlocksAndRemembersTheSizeThatWorked) {
    ScriptLink link(65536);
    BufferTerminal term(Pattern(70000));
    term.fail = [](const Block& b) { return b.length > 1024; };
    term.Install(link);
    std::vector<uint8_t> out(3000);
    ASSERT_EQ(ReadMemory(link, kCmd, 0, 3000, 65536, 1, out.data()), 3000);
    EXPECT_EQ(term.Distinct(), (std::vector<Block>{{0, 3000}, {0, 1024}, {1024, 1024}, {2048, 952}}));
    EXPECT_EQ(link.memoryChunk(), 1024);

    term.blocks.clear();
    term.fail = [](const Block&) { return false; };
    ASSERT_EQ(ReadMemory(link, kCmd, 0, 65536, 65536, 1, std::vector<uint8_t>(65536).data()), 65536);
    EXPECT_EQ(term.blocks.front().length, 33280); // half-way back to the maximum
    EXPECT_EQ(link.memoryChunk(), 33280);
}

TEST(ReadMemory, TheFloorIs1024AndItsBudgetTen) {
    ScriptLink link(65536);
    BufferTerminal term(Pattern(70000));
    term.fail = [](const Block&) { return true; };
    term.Install(link);
    std::vector<uint8_t> out(65536);
    EXPECT_EQ(ReadMemory(link, kCmd, 0, 65536, 65536, 1, out.data()), -3);
    std::vector<int32_t> sizes;
    for (const Block& b : term.Distinct())
        sizes.push_back(b.length);
    // 65536, 8192, 1024 (no budget spent), then ten more at 1024 and the last.
    ASSERT_EQ(term.blocks.size(), size_t(6 * 13)); // six verified attempts per block read
    EXPECT_EQ(link.memoryChunk(), 65536);
    EXPECT_EQ(sizes, (std::vector<int32_t>{65536, 8192, 1024}));
}

TEST(ReadMemory, SmallMaximumGrowsToTheFloorAfterAFailure) {
    ScriptLink link(65536);
    BufferTerminal term(Pattern(5000));
    int calls = 0;
    term.fail = [&](const Block&) { return ++calls <= 6; }; // the first block read fails
    term.Install(link);
    std::vector<uint8_t> out(2000);
    ASSERT_EQ(ReadMemory(link, kCmd, 0, 2000, 500, 1, out.data()), 2000);
    EXPECT_EQ(term.Distinct(), (std::vector<Block>{{0, 500}, {0, 1024}, {1024, 976}}));
}

TEST(ReadMemory, MaximumBelowTheRememberedSizeWins) {
    ScriptLink link(65536);
    link.setMemoryChunk(8192);
    BufferTerminal term(Pattern(5000));
    term.Install(link);
    std::vector<uint8_t> out(4000);
    ASSERT_EQ(ReadMemory(link, kCmd, 0, 4000, 2000, 1, out.data()), 4000);
    EXPECT_EQ(term.Distinct(), (std::vector<Block>{{0, 2000}, {2000, 2000}}));
    EXPECT_EQ(link.memoryChunk(), 2000);
}

TEST(ReadMemory, AnAnswerThatEndsTheRead) {
    ScriptLink link(65536);
    link.answer = [](ScriptLink&, const LinkRequest&) {
        LinkReply rep;
        rep.word = reply::kFailed;
        return rep;
    };
    std::vector<uint8_t> out(100);
    EXPECT_EQ(ReadMemory(link, kCmd, 0, 100, 4096, 5, out.data()), -2);
    EXPECT_EQ(link.requests.size(), 1u);
}

TEST(ReadMemory, ArgumentsThatSendNothing) {
    struct Case {
        int32_t offset, length, maxChunk, tries, result, memoryChunk;
    } cases[] = {
        {0, 0, 4096, 5, 0, 4096},    // length 0: nothing sent, the size remembered
        {0, 100, 4096, 0, -3, 4096}, // tries 0
        {0, 100, 0, 5, -3, 0},       // maxChunk 0
        {0, 100, -4, 5, -3, 0},
        {0, -1, 4096, 5, -3, 0},               // negative length
        {INT32_MAX - 10, 100, 4096, 5, -3, 0}, // range past 2^31 - 1
    };
    for (const Case& c : cases) {
        ScriptLink link(65536);
        std::vector<uint8_t> out(128);
        EXPECT_EQ(ReadMemory(link, kCmd, c.offset, c.length, c.maxChunk, c.tries, out.data()), c.result)
            << c.length << " " << c.maxChunk << " " << c.tries;
        EXPECT_TRUE(link.requests.empty());
        EXPECT_EQ(link.memoryChunk(), c.memoryChunk);
    }
}

TEST(ReadMemory, InlineBlocksAreTakenWhole) {
    ScriptLink link(65536);
    auto buffer = Pattern(3000);
    link.answer = [&](ScriptLink&, const LinkRequest& r) {
        int32_t offset = int32_t(LoadLE32(r.data.data())), length = int32_t(LoadLE32(r.data.data() + 4));
        LinkReply rep;
        rep.word = reply::kInline;
        rep.data.assign(buffer.begin() + offset, buffer.begin() + offset + length);
        return rep;
    };
    std::vector<uint8_t> out(3000);
    ASSERT_EQ(ReadMemory(link, kCmd, 0, 3000, 1024, 1, out.data()), 3000);
    EXPECT_EQ(out, buffer);
}

// Whatever the terminal announces, nothing lands past the block: not a larger
// total, not a final chunk reaching into the tolerated 8 bytes.
TEST(ReadMemory, NeverWritesPastTheBlock) {
    struct Case {
        const char* name;
        int32_t extraTotal, extraLastChunk;
    } cases[] = {{"more than the block", 100, 100}, {"tolerated bytes", 0, 8}};
    for (const Case& c : cases) {
        ScriptLink link(65536);
        link.answer = [&](ScriptLink& l, const LinkRequest& r) {
            int32_t length = int32_t(LoadLE32(r.data.data() + 4));
            auto part = Pattern(size_t(length + c.extraLastChunk));
            LinkReply rep = AnnounceChunks(l, r, part, 1024);
            StoreLE32(rep.data.data(), uint32_t(length + c.extraTotal));
            return rep;
        };
        std::vector<uint8_t> out(2000 + 64, kCanaryByte);
        EXPECT_EQ(ReadMemory(link, kCmd, 0, 2000, 4096, 1, out.data()), -3) << c.name;
        for (size_t i = 2000; i < out.size(); ++i)
            ASSERT_EQ(out[i], kCanaryByte) << c.name;
    }
}

} // namespace
} // namespace qelvan
