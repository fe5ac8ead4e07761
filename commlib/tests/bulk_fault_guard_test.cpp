// A caller's buffer that cannot be written abandons the download attempt on
// Windows instead of crashing the caller's process.
#include "bulk_fault_guard.h"
#include "bulk_script_link.h"
#include "bulk_terminal.h"
#include "download.h"
#include "sim_terminal.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace qelvan {
namespace {

using testing::AnnounceChunks;
using testing::LinkRequest;
using testing::Pattern;
using testing::ScriptLink;

TEST(FaultGuard, CopiesWhatIsWritable) {
    FaultGuardScope guard;
    auto src = Pattern(5000);
    std::vector<uint8_t> dst(5000);
    EXPECT_TRUE(GuardedCopy(dst.data(), src.data(), src.size()));
    EXPECT_EQ(dst, src);
    EXPECT_TRUE(GuardedCopy(nullptr, nullptr, 0));
}

#ifdef _WIN32

// One writable page followed by one that is not.
class HalfWritable {
  public:
    HalfWritable() {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        base_ =
            static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
    }
    ~HalfWritable() { VirtualFree(base_, 0, MEM_RELEASE); }
    uint8_t* data() const { return base_; }
    size_t page() const { return page_; }

  private:
    uint8_t* base_;
    size_t page_;
};

TEST(FaultGuard, AFaultingCopyReportsFailureOnEveryTry) {
    FaultGuardScope guard;
    HalfWritable buffer;
    auto src = Pattern(buffer.page() + 16);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(GuardedCopy(buffer.data(), src.data(), src.size()));
    EXPECT_TRUE(GuardedCopy(buffer.data(), src.data(), buffer.page()));
}

TEST(FaultGuard, DownloadIntoAnUnwritableBufferAbandonsEachAttempt) {
    ScriptLink link(65536);
    HalfWritable buffer;
    const int32_t claimed = int32_t(2 * buffer.page());
    auto data = Pattern(size_t(claimed));
    link.answer = [&](ScriptLink& l, const LinkRequest& r) { return AnnounceChunks(l, r, data, 1024); };
    uint16_t word = 5;
    DownloadRequest request{nullptr, 0, buffer.data(), claimed, claimed, true, 300};
    EXPECT_EQ(ReadData1(link, &word, request), 0);
    EXPECT_EQ(word, sentinel::kChunkedReadFailed);
    EXPECT_EQ(link.requests.size(), 6u); // every attempt made, each abandoned
    EXPECT_EQ(link.rearms, 6);           // and the reader re-armed after each
    EXPECT_EQ(link.pending(), 0u);       // the rest of each attempt drained
}

TEST(FaultGuard, SessionGoesOnAfterAnUnwritableBuffer) {
    qvtest::Terminal term;
    qvtest::EventLog log;
    qvtest::Session session(qvtest::OpenThreaded(term, log));
    ASSERT_TRUE(session);
    HalfWritable buffer;
    const int32_t claimed = int32_t(2 * buffer.page());
    auto data = Pattern(size_t(claimed));
    simterm_bulk_serve(term.get(), 61, data.data(), claimed, 4096, 0);
    uint16_t word = 61;
    EXPECT_EQ(QELVAN_READDATA1(session.get(), &word, buffer.data(), claimed, 0, 1, 300), 0);
    EXPECT_EQ(word, sentinel::kChunkedReadFailed);
    simterm_queue_event(term.get(), 12, 777, "x", 1, 0);
    EXPECT_TRUE(log.WaitFor(1)); // the reader reads again

    std::vector<uint8_t> out(data.size());
    word = 61;
    EXPECT_EQ(QELVAN_READDATA1(session.get(), &word, out.data(), claimed, 0, 1, 300), claimed);
    EXPECT_EQ(out, data);
}

#endif

} // namespace
} // namespace qelvan
