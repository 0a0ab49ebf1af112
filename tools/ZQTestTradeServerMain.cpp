// The scripted trading server as a program: listens on 127.0.0.1 with a port
// the kernel chose, prints it, answers logins and the initialisation chain with
// the standard test account and trading requests with the demonstration desk,
// and takes commands on its standard input, each for the newest connection:
//   close                  close the connection (the client reconnects)
//   silent on|off          stop or resume answering
//   delay <ms>             pause before each answer
//   badlength <n>          a frame whose header announces n bytes, and 64 bytes
//   split <chunk>          a logout answer in writes of chunk bytes
//   frames                 how many frames of each message id came in
//   quit
// It prints message ids and counts only, never payloads: they hold passwords.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "ZQTestTradeData.h"
#include "ZQTestTradeDesk.h"
#include "ZQTestTradeServer.h"

namespace {

constexpr std::int32_t kRspLogout = 16004;

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s (then commands on standard input)\n", argv[0]);
        return 2;
    }
    ZQTest::CZQTestTradeServer server;
    ZQTest::InstallTradeData(server);
    ZQTest::CZQTestTradeDesk desk(server, ZQTest::DemoDeskScript());
    if (!server.Start()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("listening on %s\n", server.Address().c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        bool ok = true;
        if (verb == "close") {
            server.CloseLink();
        } else if (verb == "silent") {
            std::string on;
            in >> on;
            server.SetSilent(on != "off");
        } else if (verb == "delay") {
            int ms = 0;
            in >> ms;
            server.SetAnswerDelay(ms < 0 ? 0 : ms);
        } else if (verb == "badlength") {
            std::string text;
            in >> text;
            const std::int32_t length = static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 0));
            std::string frame = ZQTest::TradeFrameBytes(kRspLogout, 0, '1');
            std::memcpy(&frame[0], &length, sizeof length);
            ok = server.Push(frame + std::string(64, 'z'));
        } else if (verb == "split") {
            std::size_t chunk = 1;
            in >> chunk;
            ok = server.PushSplit(ZQTest::TradeFrameBytes(kRspLogout, 0, '1'), chunk == 0 ? 1 : chunk, 5);
        } else if (verb == "frames") {
            std::map<std::int32_t, int> counts;
            for (const auto& frame : server.Frames()) ++counts[frame.msgId];
            for (const auto& entry : counts) std::printf("  id %d: %d\n", entry.first, entry.second);
        } else if (verb == "quit") {
            break;
        } else if (!verb.empty()) {
            std::printf("unknown command: %s\n", verb.c_str());
        }
        std::printf("%s (%d connections)\n", ok ? "ok" : "no connection", server.ConnectionCount());
        std::fflush(stdout);
    }
    return 0;
}
