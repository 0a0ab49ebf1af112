/*
 * Checks the byte bookkeeping of the TCP transfer buffer and the order of the queue that carries
 * such buffers. Received bytes lie between a start and an end pointer in a fixed block: CommitRecv
 * advances the end, ConsumeSent drops bytes from the front, and a refused count leaves the
 * contents unchanged. How much to receive next is a virtual decision, so it is tested once with a
 * plain block that wants to be full and once with a framed message that asks for its header and
 * then its body.
 */
#include <gtest/gtest.h>

#include "ZQLockedQueue.h"
#include "ZQTcpTestSupport.h"

using ZQLib::CZQLockedQueue;
using ZQLib::CZQTcpDataTransferObject;

namespace {

// The base sizing: a block of fixed capacity that wants to be filled.
class PlainBuffer : public CZQTcpDataTransferObject {
public:
    explicit PlainBuffer(int cap) : block(static_cast<size_t>(cap)) {
        start = end = block.data();
        capacity = cap;
    }
    // Commits before copying, so that a string larger than the block fails the assertion and
    // returns before memcpy can write past the end. The assertion leaves only this helper, and the
    // calling test carries on.
    void Fill(const std::string& bytes) {
        ResetBuffer();
        ASSERT_TRUE(CommitRecv(static_cast<int>(bytes.size())));
        std::memcpy(start, bytes.data(), bytes.size());
    }
    std::string Bytes() { return std::string(DataBegin(), DataEnd()); }
    std::vector<char> block;
};

// For a refused n, usedAfter repeats used.
struct CommitCase {
    int capacity, used, n;
    bool ok;
    int usedAfter;
};

std::ostream& operator<<(std::ostream& os, const CommitCase& c) {
    return os << "capacity " << c.capacity << " used " << c.used << " n " << c.n;
}

class CommitRecvTest : public ::testing::TestWithParam<CommitCase> {};

TEST_P(CommitRecvTest, MovesEndOnlyWithinTheBlock) {
    const CommitCase& c = GetParam();
    PlainBuffer b(c.capacity);
    b.Fill(std::string(static_cast<size_t>(c.used), 'x'));
    EXPECT_EQ(b.CommitRecv(c.n), c.ok);
    EXPECT_EQ(b.DataSize(), c.usedAfter);
    // This buffer wants all of its free space. With 4 of 16 bytes used, committing 13 is refused
    // and 12 are still wanted; committing 12 leaves 0 and completes it.
    EXPECT_EQ(b.RecvWanted(), c.capacity - c.usedAfter);
    EXPECT_EQ(b.IsRecvComplete(), c.usedAfter == c.capacity);
}

INSTANTIATE_TEST_SUITE_P(Table, CommitRecvTest,
                         ::testing::Values(CommitCase{16, 0, 16, true, 16},   // exactly the free space
                                           CommitCase{16, 4, 13, false, 4},   // one more than free
                                           CommitCase{16, 4, 12, true, 16},
                                           CommitCase{16, 16, 1, false, 16},  // full
                                           CommitCase{16, 16, 0, true, 16},
                                           CommitCase{16, 3, 0, true, 3},
                                           CommitCase{16, 3, -1, false, 3}));  // never moves end back

// For a refused n, rest repeats data.
struct ConsumeCase {
    std::string data;
    int n;
    bool ok;
    std::string rest;
};

std::ostream& operator<<(std::ostream& os, const ConsumeCase& c) {
    return os << '"' << c.data << "\" n " << c.n;
}

class ConsumeSentTest : public ::testing::TestWithParam<ConsumeCase> {};

TEST_P(ConsumeSentTest, KeepsTheUnsentRestAtTheStart) {
    const ConsumeCase& c = GetParam();
    PlainBuffer b(16);
    b.Fill(c.data);
    EXPECT_EQ(b.ConsumeSent(c.n), c.ok);
    EXPECT_EQ(b.Bytes(), c.rest);
    // The rest is found at the front of the block: after two bytes of "abcdef" are sent, "cdef"
    // begins where "abcdef" did.
    EXPECT_EQ(b.DataBegin(), b.block.data());
    EXPECT_EQ(b.IsSendComplete(), c.rest.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ConsumeSentTest,
                         ::testing::Values(ConsumeCase{"abcdef", 2, true, "cdef"},
                                           ConsumeCase{"abcdef", 6, true, ""},
                                           ConsumeCase{"abcdef", 7, false, "abcdef"},
                                           ConsumeCase{"abcdef", 0, true, "abcdef"},
                                           ConsumeCase{"abcdef", -1, false, "abcdef"},
                                           ConsumeCase{"", 0, true, ""}));

// An empty buffer has nothing left to send, yet its receive is not complete.
TEST(TransferBuffer, EmptyAndFullStates) {
    PlainBuffer b(8);
    EXPECT_TRUE(b.IsSendComplete());
    EXPECT_FALSE(b.IsRecvComplete());
    EXPECT_EQ(b.RecvWanted(), 8);
    b.Fill("12345678");
    EXPECT_EQ(b.RecvWanted(), 0);
    EXPECT_TRUE(b.IsRecvComplete());
    EXPECT_EQ(b.FreeSpace(), 0);
    b.ResetBuffer();
    EXPECT_EQ(b.DataSize(), 0);
    EXPECT_EQ(b.FreeSpace(), 8);
}

TEST(TransferBuffer, FrameClassSizingIsHonouredThroughTheVirtualTable) {
    ZQTest::TestFrame f(32);
    CZQTcpDataTransferObject& base = f;
    EXPECT_EQ(base.RecvWanted(), 4);  // header first
    std::string frame = ZQTest::TestFrame::Encode("hello");
    // The bytes go to DataEnd before the commit, because CommitRecv moves DataEnd past them. The
    // body length can be known only once the four header bytes are in, which is why the wanted
    // size changes from 4 to 5 after this step.
    std::memcpy(base.DataEnd(), frame.data(), 4);
    base.CommitRecv(4);
    EXPECT_EQ(base.RecvWanted(), 5);  // then exactly the body, never the next frame
    EXPECT_FALSE(base.IsRecvComplete());
    std::memcpy(base.DataEnd(), frame.data() + 4, 5);
    base.CommitRecv(5);
    EXPECT_TRUE(base.IsRecvComplete());
    EXPECT_EQ(f.Body(), "hello");
}

TEST(LockedQueue, FirstInFirstOutAndEmptyPop) {
    CZQLockedQueue q;
    PlainBuffer a(1), b(1), c(1);
    // Starts at a buffer that is never pushed, so a failed Pop that wrote to out would show.
    CZQTcpDataTransferObject* out = &c;
    EXPECT_FALSE(q.Pop(out));
    EXPECT_EQ(out, &c);  // untouched when empty
    q.Push(&a);
    q.Push(&b);
    ASSERT_TRUE(q.Pop(out));
    EXPECT_EQ(out, &a);
    ASSERT_TRUE(q.Pop(out));
    EXPECT_EQ(out, &b);
    EXPECT_FALSE(q.Pop(out));
}

}  // namespace
