// The trading frame buffer: receive sizing, refusal of lengths no buffer can
// hold, and no password left behind in memory once a frame is destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "ZQTraderDto.h"

namespace {

// Zeroes the header before setting two fields, so no stray stack bytes enter the frame.
// totalLength counts the 43 header bytes too.
ZQTradeMsgHeader Header(std::int32_t totalLength) {
    ZQTradeMsgHeader h;
    std::memset(&h, 0, sizeof h);
    h.totalLength = totalLength;
    h.msgId = MsgReqLogin;
    return h;
}

// Stands in for a socket read: bytes go straight to DataEnd and are then committed. Nothing here
// checks n against the free space, so callers must stay within it.
void Receive(CZQTraderDto& dto, const void* bytes, int n) {
    std::memcpy(dto.DataEnd(), bytes, static_cast<size_t>(n));
    dto.CommitRecv(n);
}

struct SizingCase {
    std::int32_t totalLength;
    int wantedAfterHeader;  // 0: refused
};

class TraderDtoSizing : public ::testing::TestWithParam<SizingCase> {};

TEST_P(TraderDtoSizing, ReadsTheHeaderThenExactlyTheRestOfItsFrame) {
    CZQTraderDto dto;
    EXPECT_EQ(dto.RecvWanted(), 43);
    ZQTradeMsgHeader h = Header(GetParam().totalLength);
    Receive(dto, &h, 43);
    EXPECT_EQ(dto.RecvWanted(), GetParam().wantedAfterHeader);
    // RecvWanted is 0 both for a finished frame and for a refused one; IsRecvComplete tells them
    // apart, and of these cases just the bare 43-byte header is complete.
    EXPECT_EQ(dto.IsRecvComplete(), GetParam().totalLength == 43);
}

// 4139 is the largest length taken, 43 + 4096. 4140 is one too many, and 42 and -1 are shorter
// than the header itself.
INSTANTIATE_TEST_SUITE_P(Table, TraderDtoSizing,
                         ::testing::Values(SizingCase{43, 0}, SizingCase{44, 1}, SizingCase{4139, 4096},
                                           SizingCase{4140, 0}, SizingCase{42, 0}, SizingCase{-1, 0}));

TEST(TraderDto, FreedFrameLeavesNoPasswordBehind) {
    // The object is built in storage owned by the test, so its bytes can still be searched after
    // the destructor has run.
    alignas(CZQTraderDto) unsigned char storage[sizeof(CZQTraderDto)];
    ZQLoginRequest login;
    std::memset(&login, 0, sizeof login);
    std::memcpy(login.password, "hunter2-secret", 14);
    auto* dto = new (storage) CZQTraderDto(Header(43 + static_cast<int>(sizeof login)), reinterpret_cast<const char*>(&login));
    dto->ConsumeSent(dto->DataSize());  // sent: the bytes are still in the block
    dto->~CZQTraderDto();
    EXPECT_EQ(std::search(storage, storage + sizeof storage, "hunter2", "hunter2" + 7), storage + sizeof storage);
}

TEST(TraderDto, ReusedReceiveBufferLeavesNoPasswordBehind) {
    CZQTraderDto dto;
    ZQModifyPasswordRequest change;
    std::memset(&change, 0, sizeof change);
    std::memcpy(change.newPassword, "hunter2-secret", 14);
    ZQTradeMsgHeader h = Header(43 + static_cast<int>(sizeof change));
    Receive(dto, &h, 43);
    Receive(dto, &change, static_cast<int>(sizeof change));
    ASSERT_TRUE(dto.IsRecvComplete());
    dto.ResetBuffer();
    ZQTradeMsgHeader heartbeat = Header(43);
    Receive(dto, &heartbeat, 43);  // a shorter frame next
    const char* bytes = dto.DataBegin();
    const char* limit = bytes + dto.Capacity();
    // The heartbeat overwrites just the first 43 bytes, so the search covers the full capacity and
    // not merely the current frame.
    EXPECT_EQ(std::search(bytes, limit, "hunter2", "hunter2" + 7), limit);
}

}  // namespace
