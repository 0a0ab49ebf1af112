// Name resolution, the same getaddrinfo on both socket interfaces.
#if defined(_WIN32)
#include "ZQPlatformWindows.h"
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <string>

#include "ZQPlatformSocket.h"

namespace ZQPlatform {

ResolvedAddresses::~ResolvedAddresses() {
    // The addrinfo chain belongs to this object, and entries_ only points into its nodes, so one
    // freeaddrinfo call releases everything.
    if (list_) freeaddrinfo(static_cast<addrinfo*>(list_));
}

bool ResolvedAddresses::Resolve(const char* host, int port) {
    // A repeated call drops the earlier result first, so a failed Resolve leaves a count of 0 and
    // nothing for the destructor to free twice.
    if (list_) {
        freeaddrinfo(static_cast<addrinfo*>(list_));
        list_ = nullptr;
        entries_.clear();
    }
    // getaddrinfo would take "70000" as port 4464.
    if (!host || !IsPortNumber(port)) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo can list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* result = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host, service.c_str(), &hints, &result) != 0 || !result) return false;
    list_ = result;
    for (addrinfo* a = result; a; a = a->ai_next) entries_.push_back(a);
    return true;
}

}  // namespace ZQPlatform
