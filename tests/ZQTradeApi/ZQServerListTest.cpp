// The server list text of Login: items, separators, the tcp:// prefix, ports
// read the way atoi reads them, and hosts resolved to dotted IPv4 text.
// Hosts are numeric or localhost only: no test asks a name server.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ZQSocketModel.h"

namespace {

using Servers = std::vector<std::pair<std::string, int>>;

struct ListCase {
    const char* name;
    const char* text;
    Servers expected;
};

std::ostream& operator<<(std::ostream& os, const ListCase& c) { return os << c.name; }

class ServerListTest : public ::testing::TestWithParam<ListCase> {};

// An empty item's host is the empty name as the platform resolves it (Windows
// looks it up as the local host): kEmpty stands for that text.
const char* const kEmpty = "<empty>";

TEST_P(ServerListTest, GivesTheItemsInTextOrder) {
    Servers expected = GetParam().expected;
    for (auto& server : expected) {
        if (server.first == kEmpty) server.first = CZQSocketModel::ResolveHost("");
    }
    EXPECT_EQ(CZQSocketModel::ParseServerList(GetParam().text), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServerListTest,
    ::testing::Values(
        ListCase{"BarsWithPrefix", "tcp://10.0.0.1:1|tcp://10.0.0.2:2", {{"10.0.0.1", 1}, {"10.0.0.2", 2}}},
        ListCase{"Semicolons", "10.0.0.1:1;10.0.0.2:2", {{"10.0.0.1", 1}, {"10.0.0.2", 2}}},
        ListCase{"OneItem", "10.0.0.1:1", {{"10.0.0.1", 1}}},
        // With a '|' anywhere the items end at '|' only; the port text "1;10.0.0.2:2" reads as 1.
        ListCase{"BarWinsOverSemicolon", "10.0.0.1:1;10.0.0.2:2|10.0.0.3:3", {{"10.0.0.1", 1}, {"10.0.0.3", 3}}},
        ListCase{"NoColonIsPortZero", "10.0.0.7", {{"10.0.0.7", 0}}},
        ListCase{"EmptyTextIsOneEntry", "", {{kEmpty, 0}}},
        ListCase{"EmptyItemInTheMiddle", "10.0.0.1:5||10.0.0.2:6", {{"10.0.0.1", 5}, {kEmpty, 0}, {"10.0.0.2", 6}}},
        ListCase{"TrailingSeparatorGivesAnEmptyItem", "10.0.0.1:5;", {{"10.0.0.1", 5}, {kEmpty, 0}}},
        ListCase{"DuplicatesKept", "10.0.0.1:5;10.0.0.1:5", {{"10.0.0.1", 5}, {"10.0.0.1", 5}}},
        // Ports as atoi reads them: blanks and a sign, digits up to the first other byte, else 0.
        ListCase{"PortWithBlanksAndSign", "10.0.0.1: +41;10.0.0.2:-3", {{"10.0.0.1", 41}, {"10.0.0.2", -3}}},
        ListCase{"PortStopsAtNonDigit", "10.0.0.1:80x1;10.0.0.2:x", {{"10.0.0.1", 80}, {"10.0.0.2", 0}}},
        ListCase{"PortSplitsAtFirstColon", "10.0.0.1:7:8", {{"10.0.0.1", 7}}},
        ListCase{"PortBeyondInt32IsClamped", "10.0.0.1:99999999999", {{"10.0.0.1", 2147483647}}},
        ListCase{"NameIsResolved", "tcp://localhost:9000", {{"127.0.0.1", 9000}}}),
    [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

TEST(ResolveHost, NumericTextIsKeptAndANameBecomesDottedText) {
    EXPECT_EQ(CZQSocketModel::ResolveHost("192.168.10.20"), "192.168.10.20");
    EXPECT_EQ(CZQSocketModel::ResolveHost("localhost"), "127.0.0.1");
}

}  // namespace
