// The ZQAP frame buffer, driven the way the transport's worker drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <tuple>

#include "ZQComApiDto.h"
#include "ZQTestGbk.h"
#include "ZQTestPushServer.h"

namespace {

using jxapi::CZQComApiDto;
using jxapi::ZQComApiHeader;

struct Fed {
    // Bytes taken from the stream, including those of a frame that ends up refused.
    std::size_t taken = 0;
    bool complete = false;
};

// Receives from stream at most chunk bytes at a time until the frame is whole
// or the buffer wants nothing more.
Fed Feed(CZQComApiDto& buffer, const std::string& stream, std::size_t chunk) {
    Fed fed;
    for (;;) {
        int wanted = buffer.RecvWanted();
        EXPECT_LE(wanted, buffer.FreeSpace()) << "asks past its block";
        // A negative wish is raised to 0 before the cast, which would otherwise turn it into a
        // huge size. The smallest of the three limits wins, so the copy never runs past the
        // stream.
        std::size_t n = std::min({static_cast<std::size_t>(std::max(wanted, 0)), chunk, stream.size() - fed.taken});
        // Reached when the buffer wants nothing more or the stream has run out; complete stays
        // false in both cases.
        if (n == 0) return fed;
        std::memcpy(buffer.DataEnd(), stream.data() + fed.taken, n);
        buffer.CommitRecv(static_cast<int>(n));
        fed.taken += n;
        if (buffer.IsRecvComplete()) {
            fed.complete = true;
            return fed;
        }
    }
}

// Because 13 is odd the bytes repeat only after 256 positions, so a lost or shifted byte shows up
// in a comparison.
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 13 + 5);
    return s;
}

struct RecvCase {
    const char* name;
    std::int32_t bodyLength;  // announced
    bool accepted;
    // AllocSize once feeding stops: the first block of 2048, or the exact frame size if it had to
    // grow.
    int allocAfter;
};

class ComApiDtoRecvTest : public ::testing::TestWithParam<std::tuple<RecvCase, std::size_t>> {};

// Every stream carries a second frame behind the first: the buffer must take
// exactly the first one's bytes, or refuse it right after its header.
TEST_P(ComApiDtoRecvTest, ReceivesExactlyOneFrameOrRefusesIt) {
    const RecvCase& c = std::get<0>(GetParam());
    std::size_t chunk = std::get<1>(GetParam());
    // The body is capped at 5000 bytes, so a header announcing INT_MAX needs no such memory. That
    // is enough, because a refused frame is dropped before its body is read.
    std::string body = Pattern(c.bodyLength > 0 ? std::min<std::int32_t>(c.bodyLength, 5000) : 0);
    std::string frame = ZQTest::ZqapHeaderBytes(0x1001, c.bodyLength, 77) + body;
    std::string stream = frame + ZQTest::ZqapFrameBytes(0x1002, "next frame");

    CZQComApiDto buffer;
    Fed fed = Feed(buffer, stream, chunk);
    EXPECT_EQ(buffer.AllocSize(), c.allocAfter);
    if (c.accepted) {
        ASSERT_TRUE(fed.complete);
        EXPECT_TRUE(buffer.Complete());
        // The second frame's bytes must remain in the stream; taking even one of them would spoil
        // the start of the next receive.
        EXPECT_EQ(fed.taken, frame.size());
        EXPECT_EQ(std::string(buffer.DataBegin(), buffer.DataEnd()), frame);
        if (body.empty()) {
            EXPECT_EQ(buffer.Body(), nullptr);
        } else {
            EXPECT_EQ(std::string(buffer.Body(), body.size()), body);
        }
    } else {
        EXPECT_FALSE(fed.complete);
        EXPECT_EQ(fed.taken, static_cast<std::size_t>(jxapi::kHeaderSize));
        EXPECT_EQ(buffer.RecvWanted(), 0);  // the transport ends the link
        EXPECT_FALSE(buffer.IsRecvComplete());
        EXPECT_EQ(buffer.Capacity(), jxapi::kInitialBlock);
    }
}

// With the 31-byte header, 2017 fills the 2048 block exactly, 2018 needs 2049, and 4065 reaches
// the limit of 4096. INT_MAX - 30 is the smallest length whose sum with 31 no longer fits an
// int32, so a wrapped negative total must not pass for a small frame.
const RecvCase kRecvCases[] = {
    {"NoBody", 0, true, 2048},
    {"NegativeLength", -5, true, 2048},
    {"FillsTheFirstBlock", 2017, true, 2048},
    {"GrowsOnce", 2018, true, 2049},
    {"Largest", 4065, true, 4096},
    {"OnePastLargest", 4066, false, 2048},
    {"SumOverflowsInt32", INT_MAX - 30, false, 2048},
    {"LargestInt32", INT_MAX, false, 2048},
};

// A chunk of 1 splits the header at every byte. 65536 is larger than either frame sent, so there
// the buffer's own wish is what stops it at the frame's end.
INSTANTIATE_TEST_SUITE_P(Frames, ComApiDtoRecvTest,
                         ::testing::Combine(::testing::ValuesIn(kRecvCases), ::testing::Values(1, 65536)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == 1 ? "ByteByByte" : "InOneGo");
                         });

TEST(ComApiDto, GrownBlockStaysForLaterFramesAndResetEmptiesIt) {
    CZQComApiDto buffer;
    std::string big = ZQTest::ZqapFrameBytes(0x1001, Pattern(3000));
    ASSERT_TRUE(Feed(buffer, big, 65536).complete);
    buffer.ResetBuffer();
    EXPECT_FALSE(buffer.Complete());
    EXPECT_EQ(buffer.DataSize(), 0);
    // 3000 + 31 = 3031. The reset drops the data but keeps the grown block, and the later frame of
    // 163 bytes leaves its size alone.
    EXPECT_EQ(buffer.AllocSize(), 3031);
    std::string small = ZQTest::ZqapFrameBytes(0x1003, Pattern(132));
    ASSERT_TRUE(Feed(buffer, small, 65536).complete);
    EXPECT_EQ(std::string(buffer.DataBegin(), buffer.DataEnd()), small);
    EXPECT_EQ(buffer.AllocSize(), 3031);
}

class NoGrowthDto : public CZQComApiDto {
protected:
    // Returning null plays the part of a failed allocation without having to exhaust memory.
    void* GrowBlock(void*, std::size_t) override { return nullptr; }
};

// The old block stays and the frame is refused as an oversize one would be.
TEST(ComApiDto, FailedGrowthKeepsTheBlockAndRefusesTheFrame) {
    NoGrowthDto buffer;
    const char* block = buffer.DataBegin();
    std::string frame = ZQTest::ZqapFrameBytes(0x1001, Pattern(3000));
    Fed fed = Feed(buffer, frame, 65536);
    EXPECT_FALSE(fed.complete);
    EXPECT_EQ(fed.taken, static_cast<std::size_t>(jxapi::kHeaderSize));
    EXPECT_EQ(buffer.RecvWanted(), 0);
    EXPECT_EQ(buffer.DataBegin(), block);
    EXPECT_EQ(buffer.AllocSize(), 2048);
    // The header received before the failed growth is still there, untouched.
    EXPECT_EQ(std::string(buffer.DataBegin(), buffer.DataEnd()), frame.substr(0, 31));
    // Still a usable buffer for frames that fit.
    buffer.ResetBuffer();
    std::string small = ZQTest::ZqapFrameBytes(0x1001, "fits");
    EXPECT_TRUE(Feed(buffer, small, 65536).complete);
}

TEST(ComApiDto, HeartbeatIsTheExactThirtyOneBytes) {
    ZQComApiHeader h = jxapi::HeartbeatHeader(0x0102030405060708);
    CZQComApiDto frame(&h, nullptr);
    EXPECT_TRUE(frame.Complete());
    EXPECT_EQ(frame.Capacity(), 2048);
    // The length is given explicitly because the bytes contain zeros, at which a plain C string
    // would end. The last eight are the argument, lowest byte first.
    std::string expected("ZQAP\x01\x00\x00\x01\x00\x00\x00\xff\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00"
                         "\x08\x07\x06\x05\x04\x03\x02\x01",
                         31);
    EXPECT_EQ(ZQTest::Hex(std::string(frame.DataBegin(), frame.DataEnd())), ZQTest::Hex(expected));
}

class ComApiDtoOutgoingTest : public ::testing::TestWithParam<std::int32_t> {};

// The block holds the whole frame whatever its body length.
TEST_P(ComApiDtoOutgoingTest, OutgoingFrameHoldsHeaderAndBody) {
    std::int32_t bodyLength = GetParam();
    ZQComApiHeader h = jxapi::HeartbeatHeader(5);
    h.command = 0x1001;
    h.bodyLength = bodyLength;
    // A negative length gives an empty body, so the frame for -3 is the 31 header bytes alone.
    std::string body = Pattern(bodyLength > 0 ? static_cast<std::size_t>(bodyLength) : 0);
    CZQComApiDto frame(&h, body.data());
    std::string bytes(frame.DataBegin(), frame.DataEnd());
    EXPECT_EQ(bytes.size(), 31 + body.size());
    EXPECT_GE(frame.Capacity(), frame.DataSize());
    // The header must go out as given; for -3 that includes the negative length, which is not
    // rewritten to 0.
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(&h), 31) + body);
}

// 9000 is well past the 4065 a received body may have: that limit does not apply to outgoing
// frames.
INSTANTIATE_TEST_SUITE_P(BodyLengths, ComApiDtoOutgoingTest, ::testing::Values(-3, 0, 2017, 2018, 4065, 9000));

}  // namespace
