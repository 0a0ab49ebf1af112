// A received frame as the handlers see it: its payload, the error information
// the dispatcher built from its header, its request id and last-frame flag.
// Valid only while its handler runs (callback thread).
#pragma once

#include <cstdint>

#include "IZQTradeApi.h"

struct ZQFrame {
    const char* payload;  // null without payload
    int length;
    ZQRspInfo* rsp;
    std::int32_t requestId;
    bool isLast;

    // The one rule for payloads shorter than their record: no row at all, so no
    // field is ever read past the payload. Extra bytes are ignored.
    template <typename T>
    const T* Row() const {
        return payload && length >= static_cast<int>(sizeof(T)) ? reinterpret_cast<const T*>(payload) : nullptr;
    }
    // The row of an answer frame that carries one and no error; null otherwise.
    template <typename T>
    const T* AcceptedRow() const {
        return rsp && rsp->errorId == 0 ? Row<T>() : nullptr;
    }
    bool HasPayload() const { return payload && length > 0; }
};
