/*
 * Checks how the platform layer finds the running program, splits the folder from a path, and
 * loads a library and a symbol from it. The splitting cases run from a table, those with drive
 * letters on Windows only. The loading tests build their paths from the program's own folder, so
 * ZQTestCollection.dll must lie next to the test executable.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ZQPlatformModule.h"

namespace {

using namespace ZQPlatform;

std::string Folder() {
    std::string exe;
    // EXPECT and not ASSERT, because a fatal check can stand only in a function that returns void.
    EXPECT_TRUE(ExecutablePath(exe));
    return FolderOf(exe);
}

TEST(PlatformModule, ExecutablePathNamesThisProgram) {
    std::string exe;
    ASSERT_TRUE(ExecutablePath(exe));
#if defined(_WIN32)
    const std::string name = "ZQPlatformTests.exe";
#else
    const std::string name = "ZQPlatformTests";
#endif
    ASSERT_GT(exe.size(), name.size());
    EXPECT_EQ(exe.substr(exe.size() - name.size()), name);
    std::string folder = FolderOf(exe);
    EXPECT_EQ(folder + name, exe);
    EXPECT_EQ(folder.back(), PathSeparator());
}

struct FolderCase {
    const char* path;
    const char* folder;
};

std::ostream& operator<<(std::ostream& os, const FolderCase& c) { return os << '"' << c.path << '"'; }

class FolderOfTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderOfTest, KeepsTheTrailingSeparator) { EXPECT_EQ(FolderOf(GetParam().path), GetParam().folder); }

// The last separator of either kind ends the folder in the mixed Windows case, and a bare name has
// none, so its folder is empty.
INSTANTIATE_TEST_SUITE_P(Table, FolderOfTest,
                         ::testing::Values(
#if defined(_WIN32)
                             FolderCase{"C:\\Program Files\\Host\\host.exe", "C:\\Program Files\\Host\\"},
                             FolderCase{"C:\\host.exe", "C:\\"},
                             FolderCase{"Z:\\a/b\\c/host.exe", "Z:\\a/b\\c/"},
#endif
                             FolderCase{"/opt/host/bin/host", "/opt/host/bin/"},
                             FolderCase{"/host", "/"},
                             FolderCase{"host", ""}));

TEST(PlatformModule, FindsTheCollectionFunctionByItsPlatformName) {
    std::string path = Folder() + "ZQTestCollection.dll";
    void* module = LoadModule(path.c_str());
    ASSERT_NE(module, nullptr) << path;
    void* symbol = FindSymbol(module, kCollectionFunctionName);
    ASSERT_NE(symbol, nullptr) << kCollectionFunctionName;
    auto collect = reinterpret_cast<int (*)(char*, int&)>(symbol);
    char buffer[280] = {};
    int length = 0;
    EXPECT_EQ(collect(buffer, length), 7);
    // The length is given because the text holds a zero byte that would otherwise end it: 15
    // characters and 3 bytes make 18.
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), std::string("test-collection\x01\x00\xff", 18));
    // Loading again gives the same module.
    EXPECT_EQ(LoadModule(path.c_str()), module);
    EXPECT_EQ(FindSymbol(module, "CTP_GetSystemInfo"), nullptr);
}

TEST(PlatformModule, LoadsOnlyByAbsolutePath) {
    // The library sits next to this program, where a search by bare name would find it.
    EXPECT_EQ(LoadModule("ZQTestCollection.dll"), nullptr);
    EXPECT_EQ(LoadModule((std::string(".") + PathSeparator() + "ZQTestCollection.dll").c_str()), nullptr);
    // An absolute path, so here null comes from the absent file and not from the form of the path.
    EXPECT_EQ(LoadModule((Folder() + kCollectionLibraryName).c_str()), nullptr);  // not built here
    EXPECT_EQ(LoadModule(nullptr), nullptr);
    EXPECT_EQ(FindSymbol(nullptr, kCollectionFunctionName), nullptr);
}

}  // namespace
