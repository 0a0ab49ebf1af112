/*
 * Looks up result codes across five separately stored runs of rows as if they were one sorted
 * table, and expands the text found into a fixed-width message field. FormatErrorText chooses the
 * text, Render puts the parameter in, and GbkFitLength decides where the result is cut. Nothing
 * shared is written, so calls need no lock and no order.
 */
#include "ZQErrorCatalogue.h"

#include "ZQErrorTextRows.h"
#include "ZQTradeWireRecords.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// The catalogue's header repeats these widths without including the wire records. If a record
// changes, the build stops here instead of Render writing past the field.
static_assert(ErrorCatalogue::kMsgSize == sizeof(ZQRspInfo::errorMsg), "errorMsg width");
static_assert(ErrorCatalogue::kParamSize == sizeof(ZQTradeMsgHeader::errorParam), "errorParam width");

namespace {

// Shown for -1 in place of the table's own text.
constexpr char kBadParameterText[] = "参数错误";

constexpr std::size_t kMaxTextBytes = ErrorCatalogue::kMsgSize - 1;

// The families in ascending code order, so that together they read as one
// sorted table.
ZQErrorTextRun RunAt(std::size_t i) {
    switch (i) {
        case 0: return ZQErrorTexts::Ctp();
        case 1: return ZQErrorTexts::From10001();
        case 2: return ZQErrorTexts::From50001();
        case 3: return ZQErrorTexts::From60001();
        case 4: return ZQErrorTexts::CtpPending();
        default: return {nullptr, 0};
    }
}
constexpr std::size_t kRunCount = 5;

bool IsGbkLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

}  // namespace

std::size_t ErrorCatalogue::Size() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < kRunCount; ++i) n += RunAt(i).count;
    return n;
}

const ZQErrorText& ErrorCatalogue::At(std::size_t index) {
    static constexpr ZQErrorText kNone{0, ""};
    for (std::size_t i = 0; i < kRunCount; ++i) {
        ZQErrorTextRun run = RunAt(i);
        if (index < run.count) return run.rows[index];
        // Makes index relative to the next run: with runs of 3 and 5 rows, index 4 becomes 1 in
        // the second.
        index -= run.count;
    }
    return kNone;
}

const char* ErrorCatalogue::Find(int code) {
    for (std::size_t i = 0; i < kRunCount; ++i) {
        ZQErrorTextRun run = RunAt(i);
        const ZQErrorText* end = run.rows + run.count;
        // A code above the run's last one can only be in a later run; otherwise it is in this run
        // or nowhere. 3039 skips the first run, which ends at 3038, meets 10001 in the second and
        // gives nullptr. Reading end[-1] requires that no run is empty.
        if (code > end[-1].code) continue;
        const ZQErrorText* row = std::lower_bound(
            run.rows, end, code, [](const ZQErrorText& r, int c) { return r.code < c; });
        return row->code == code ? row->text : nullptr;
    }
    return nullptr;
}

void ErrorCatalogue::Render(const char* text, const char* errorParam, char* errorMsg) {
    std::size_t paramLen = 0;
    if (errorParam) {
        while (paramLen < kParamSize && errorParam[paramLen] != '\0') ++paramLen;
    }

    // One byte past the limit tells whether a lead byte at the edge keeps its trail.
    char out[kMaxTextBytes + 1];
    std::size_t n = 0;
    auto put = [&](char c) {
        if (n < sizeof out) out[n++] = c;
    };
    // '%' is never a GBK trail byte, so a byte scan finds every "%s".
    for (const char* p = text; *p != '\0' && n < sizeof out; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            // These bytes are not scanned again, so a "%s" inside the parameter stays plain text.
            for (std::size_t i = 0; i < paramLen; ++i) put(errorParam[i]);
            ++p;
        } else {
            put(*p);
        }
    }

    const std::size_t keep = GbkFitLength(out, n, kMaxTextBytes);
    std::memcpy(errorMsg, out, keep);
    errorMsg[keep] = '\0';
}

std::size_t ErrorCatalogue::GbkFitLength(const char* text, std::size_t length, std::size_t limit) {
    std::size_t keep = 0;
    while (keep < length) {
        std::size_t width = IsGbkLead(static_cast<unsigned char>(text[keep])) && keep + 1 < length ? 2 : 1;
        // With 79 single-byte characters followed by a two-byte one and a limit of 80, 79 + 2
        // exceeds the limit, so 79 bytes are kept.
        if (keep + width > limit) break;
        keep += width;
    }
    return keep;
}

void FormatErrorText(int code, const char* errorParam, char* errorMsg) {
    if (!errorMsg) return;
    const char* text = code == -1 ? kBadParameterText : ErrorCatalogue::Find(code);
    if (!text) {
        errorMsg[0] = '\0';
        return;
    }
    ErrorCatalogue::Render(text, errorParam, errorMsg);
}
