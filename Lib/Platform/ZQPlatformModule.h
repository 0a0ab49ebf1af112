// The host executable's location and dynamic loading.
#pragma once

#include <string>

namespace ZQPlatform {

// Full path of the running executable; false when it cannot be read whole.
bool ExecutablePath(std::string& path);
// Folder of a full path, with its trailing separator.
std::string FolderOf(const std::string& path);
char PathSeparator();

// Loads a library by absolute path; null when it cannot be loaded.
void* LoadModule(const char* absolutePath);
void* FindSymbol(void* module, const char* name);

}  // namespace ZQPlatform
