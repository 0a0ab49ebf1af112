// The terminal-information report sent at each link-up, from the outside
// collection library in the host executable's folder.
#include "ZQTradeApi.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "ZQPlatformModule.h"
#include "ZQPlatformTime.h"
#include "ZQTradeTexts.h"

namespace {

using CollectFunction = int (*)(char*, int&);
constexpr int kCollectBuffer = 280;

}  // namespace

void CZQTradeApi::SendTerminalInfo() {
    // Only the library beside the executable, by absolute path: never one that a
    // search path or the working folder would supply.
    std::string exe;
    if (!ZQPlatform::ExecutablePath(exe)) return;
    std::string folder = ZQPlatform::FolderOf(exe);
    if (folder.empty()) return;
    void* module = ZQPlatform::LoadModule((folder + ZQPlatform::kCollectionLibraryName).c_str());
    if (!module) return;
    auto collect = reinterpret_cast<CollectFunction>(ZQPlatform::FindSymbol(module, ZQPlatform::kCollectionFunctionName));
    if (!collect) return;

    char buffer[kCollectBuffer] = {};
    int length = 0;
    collect(buffer, length);

    ZQTerminalInfo info;
    std::memset(&info, 0, sizeof info);
    std::strncpy(info.appId, ZQTradeTexts::kAppId, sizeof info.appId - 1);
    std::tm now{};
    if (ZQPlatform::LocalTime(static_cast<std::int64_t>(std::time(nullptr)), now)) {
        std::snprintf(info.localTime, sizeof info.localTime, "%02u:%02u:%02u", static_cast<unsigned>(now.tm_hour) % 24u,
                      static_cast<unsigned>(now.tm_min) % 60u, static_cast<unsigned>(now.tm_sec) % 61u);
    }
    // The reported length never claims more bytes than were sent.
    int copied = length < 0 ? 0 : (length > static_cast<int>(sizeof info.systemInfo) ? static_cast<int>(sizeof info.systemInfo) : length);
    info.infoLength = copied;
    std::memcpy(info.systemInfo, buffer, static_cast<size_t>(copied));
    SendRequest(MsgReqTerminalInfo, &info, sizeof info, 0);
}
