/*
 * Locates the running program through /proc/self/exe, cuts paths down to their folder and loads
 * shared libraries through dlopen.
 */
#include "ZQPlatformModule.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace ZQPlatform {

bool ExecutablePath(std::string& path) {
    char buf[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    // A result that fills the buffer may have been cut.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return false;
    // readlink writes no terminator, so the length has to come from its result.
    path.assign(buf, static_cast<size_t>(n));
    return true;
}

char PathSeparator() { return '/'; }

std::string FolderOf(const std::string& path) {
    auto pos = path.find_last_of('/');
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

void* LoadModule(const char* absolutePath) {
    // dlopen would look up a name without a slash along the library search path.
    if (!absolutePath || absolutePath[0] != '/') return nullptr;
    return dlopen(absolutePath, RTLD_NOW | RTLD_LOCAL);
}

void* FindSymbol(void* module, const char* name) { return module && name ? dlsym(module, name) : nullptr; }

}  // namespace ZQPlatform
