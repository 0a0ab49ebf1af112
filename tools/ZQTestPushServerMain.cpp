// The test push server as a program: listens on 127.0.0.1 with a port the
// kernel chose, prints it, and takes commands on its standard input, each for
// the newest connection:
//   push <command> <text>      one frame, the text and a terminating zero as body
//   records <command> <n>      one frame of n 132-byte records
//   split <chunk> <text>       a 0x1001 frame in writes of chunk bytes
//   oversize <bodyLength>      a header announcing bodyLength bytes, and 64 of them
//   silent on|off              stop or resume answering heartbeats
//   close                      close the connection
//   quit
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ZQTestPushServer.h"

namespace {

std::int32_t Command(const std::string& text) { return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 0)); }

std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in >> std::ws, rest);
    return rest;
}

}  // namespace

int main(int argc, char** argv) {
    ZQTest::CZQTestPushServer server;
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s (then commands on standard input)\n", argv[0]);
        return 2;
    }
    if (!server.Start()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", server.Port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        bool ok = true;
        if (verb == "push") {
            std::string command;
            in >> command;
            std::string text = Rest(in);
            ok = server.Push(Command(command), text + '\0');
        } else if (verb == "records") {
            std::string command;
            int n = 0;
            in >> command >> n;
            std::vector<std::string> texts;
            for (int i = 0; i < n; ++i) texts.push_back("record " + std::to_string(i + 1));
            ok = server.Push(Command(command), ZQTest::ZqapRecords(texts));
        } else if (verb == "split") {
            std::size_t chunk = 1;
            in >> chunk;
            std::string text = Rest(in);
            ok = server.PushSplit(ZQTest::ZqapFrameBytes(0x1001, text + '\0'), chunk, 5);
        } else if (verb == "oversize") {
            std::string length;
            in >> length;
            ok = server.AnnounceOversized(Command(length));
        } else if (verb == "silent") {
            std::string on;
            in >> on;
            server.SetSilent(on != "off");
        } else if (verb == "close") {
            server.CloseLink();
        } else if (verb == "quit") {
            break;
        } else if (!verb.empty()) {
            std::printf("unknown command: %s\n", verb.c_str());
        }
        std::printf("%s (%d connections, %d heartbeats)\n", ok ? "ok" : "no connection", server.ConnectionCount(),
                    server.HeartbeatCount());
        std::fflush(stdout);
    }
    return 0;
}
