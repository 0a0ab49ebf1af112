// Transport demo: a client keeps a link to a loopback peer, receives frames the
// peer splits and coalesces, loses the link when the peer closes and rebuilds it.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ZQPlatformTime.h"
#include "ZQTcpClient.h"
#include "ZQTestTcpServer.h"

namespace {

// Frame: one length byte, then the text.
class LineFrame : public ZQLib::CZQTcpDataTransferObject {
public:
    LineFrame() {
        start = end = block;
        capacity = sizeof block;
    }
    // Asks for no byte beyond the current frame, so a second frame from the same write is left for
    // the next receive. For "hello" the result is 1, then 1 + 5 - 1 = 5, then 1 + 5 - 6 = 0.
    int RecvWanted() override { return DataSize() == 0 ? 1 : 1 + static_cast<unsigned char>(start[0]) - DataSize(); }
    bool IsRecvComplete() override { return DataSize() > 0 && RecvWanted() == 0; }
    std::string Text() { return std::string(start + 1, end); }
    // The length has to fit in one byte, so a text may have at most 255 bytes; with its prefix
    // that exactly fills the 256-byte block.
    static std::string Encode(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }

private:
    char block[256];
};

class Printer : public ZQLib::IZQTcpUserCallback {
public:
    ZQLib::CZQTcpClient* client = nullptr;
    std::atomic<int> frames{0}, links{0}, losses{0};
    LineFrame recv;

    void OnConnect(int, int result, const char* host, int port) override {
        if (result != 0) return;
        std::printf("link up to %s:%d\n", host, port);
        client->PostReceive(&recv);
        // Counted after the receive is posted, because main lets the peer send once it sees the
        // count.
        ++links;
    }
    void OnReceive(int, int status, ZQLib::CZQTcpDataTransferObject* b) override {
        if (status != 0) return;
        std::printf("frame: %s\n", static_cast<LineFrame*>(b)->Text().c_str());
        // Emptied before it is posted again; otherwise RecvWanted would still see the finished
        // frame and ask for 0 bytes.
        b->ResetBuffer();
        client->PostReceive(b);
        ++frames;
    }
    void OnSend(int, int, ZQLib::CZQTcpDataTransferObject*) override {}
    void OnDisconnect(int, int) override {
        std::printf("link lost\n");
        ++losses;
    }
};

bool Wait(const std::atomic<int>& value, int atLeast) {
    // At most 500 sleeps of 10 ms, so about 5 seconds.
    for (int i = 0; i < 500 && value < atLeast; ++i) ZQPlatform::SleepMs(10);
    return value >= atLeast;
}

}  // namespace

int main() {
    ZQTest::CZQTestTcpServer peer;
    if (!peer.Start()) return 1;
    Printer printer;
    ZQLib::CZQTcpClient client(&printer);
    // OnConnect goes through this pointer, so it is set before connectRequest.
    printer.client = &client;
    client.impl->AddServer("127.0.0.1", peer.Port());
    client.impl->autoReconnect = true;
    client.impl->connectRequest = true;

    if (!Wait(printer.links, 1) || !peer.WaitConnections(1, 5000)) return 1;
    peer.Send(0, LineFrame::Encode("hello") + LineFrame::Encode("two frames in one write"));
    peer.SendSplit(0, LineFrame::Encode("one frame in pieces"), 3, 5);
    // Two frames from the joined write and one from the split write.
    if (!Wait(printer.frames, 3)) return 1;
    peer.Close(0);
    if (!Wait(printer.losses, 1) || !Wait(printer.links, 2) || !peer.WaitConnections(2, 5000)) return 1;
    // The rebuilt link is the peer's second connection, index 1.
    peer.Send(1, LineFrame::Encode("after reconnecting"));
    if (!Wait(printer.frames, 4)) return 1;
    client.impl->Disconnect();
    Wait(printer.losses, 2);
    std::printf("done: %d frames, %d links\n", printer.frames.load(), printer.links.load());
    return 0;
}
