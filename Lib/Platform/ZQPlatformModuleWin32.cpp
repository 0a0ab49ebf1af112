#include <cctype>

#include "ZQPlatformModule.h"
#include "ZQPlatformWindows.h"

namespace ZQPlatform {

bool ExecutablePath(std::string& path) {
    char buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    // A result that fills the buffer was cut (and may lack its terminator).
    if (n == 0 || n >= sizeof buf) return false;
    path.assign(buf, n);
    return true;
}

char PathSeparator() { return '\\'; }

std::string FolderOf(const std::string& path) {
    auto pos = path.find_last_of("\\/");
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

void* LoadModule(const char* absolutePath) {
    if (!absolutePath) return nullptr;
    // Drive paths (C:\...) and UNC paths only: a bare or relative name would be
    // looked for along the search path, where anyone may have put a library.
    const char* p = absolutePath;
    bool drive = std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && (p[2] == '\\' || p[2] == '/');
    bool unc = p[0] == '\\' && p[1] == '\\';
    if (!drive && !unc) return nullptr;
    return reinterpret_cast<void*>(LoadLibraryA(absolutePath));
}

void* FindSymbol(void* module, const char* name) {
    if (!module || !name) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

}  // namespace ZQPlatform
