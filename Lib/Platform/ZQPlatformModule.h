// The host executable's location and dynamic loading.
#pragma once

#include <string>

namespace ZQPlatform {

// Full path of the running executable; false when it cannot be read whole.
bool ExecutablePath(std::string& path);
// Folder of a full path, with its trailing separator.
std::string FolderOf(const std::string& path);
char PathSeparator();

// The outside terminal-information collection library, looked for in the host
// executable's folder, and the platform's decorated name of its function
// int CTP_GetSystemInfo(char* buffer, int& length).
constexpr const char kCollectionLibraryName[] = "WinDataCollect.dll";
#if defined(_WIN32)
constexpr const char kCollectionFunctionName[] = "?CTP_GetSystemInfo@@YAHPADAAH@Z";
#else
constexpr const char kCollectionFunctionName[] = "_Z17CTP_GetSystemInfoPcRi";
#endif

// Loads a library by absolute path; null when it cannot be loaded.
void* LoadModule(const char* absolutePath);
void* FindSymbol(void* module, const char* name);

}  // namespace ZQPlatform
