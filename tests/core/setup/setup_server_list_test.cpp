// The server list rules: section order, numbering of a new section, value cutting.
#include <gtest/gtest.h>

#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "core/setup/ServerList.h"
#include "support/TestApp.h"

namespace quib {
namespace {

using test::TempInstall;

// The sort compares names as text without regard to case, not by number, so "server10" comes after
// "SERVER1" and before "SERVER2", and "alpha" comes before "SERVER0" although it is lower-case.
TEST(SetupServerList, SortsByNameWithoutCaseAndFindsInsertionPosition) {
    std::vector<std::string> sorted =
        ServerList::sortedByName({"SERVER2", "server10", "SERVER0", "Zed", "alpha", "SERVER1"});
    EXPECT_EQ(sorted, (std::vector<std::string>{"alpha", "SERVER0", "SERVER1", "server10",
                                                "SERVER2", "Zed"}));
    // Each expected index is the first position whose name is not less than the given one,
    // ignoring case: "SERVER1" lands on its own slot 2, "Server10" on 3 where "server10" sits,
    // "SERVER11" on 4 ahead of "SERVER2", and "" on 0.
    struct Case {
        const char* name;
        size_t index;
    } cases[] = {{"alpha", 0},   {"SERVER1", 2}, {"Server10", 3}, {"SERVER11", 4},
                 {"SERVER2", 4}, {"SERVER3", 5}, {"zzz", 6},      {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ServerList::insertionIndex(sorted, c.name), c.index) << c.name;
}

// "[server1]" differs from "[SERVER1]" only in case, so it is the same section: it is listed once,
// under the spelling met first, and the sorted list holds the same two names.
TEST(SetupServerList, ListsEachSectionOnceInFileOrder) {
    TempInstall install;
    install.writeFile("servers.ini",
                      "[SERVER1]\r\nADDR=b\r\n[SERVER0]\r\nADDR=a\r\n[server1]\r\nPORT=1\r\n");
    ServerList servers(install.paths().serversIni());
    EXPECT_EQ(servers.sectionsInFileOrder(), (std::vector<std::string>{"SERVER1", "SERVER0"}));
    EXPECT_EQ(servers.sectionsByName(), (std::vector<std::string>{"SERVER0", "SERVER1"}));
}

// The next name comes from the last section in file order, plus one: with SERVER0..4 minus SERVER2
// the answer is SERVER5, not the gap. A candidate that is taken is skipped (last SERVER1, SERVER2
// and SERVER3 taken, so SERVER4). A section without ADDR, or with the free marker as ADDR, counts
// as free and is reused. An empty ADDR still counts as taken.
TEST(SetupServerList, NewSectionContinuesAfterTheLastSection) {
    const std::string free = "ADDR=" + std::string(ServerList::kFreeMarker) + "\r\n";
    struct Case {
        const char* what;
        std::string file;
        std::string expected;
    } cases[] = {
        {"no file content", "", "SERVER0"},
        {"SERVER2 deleted from 0..4",
         "[SERVER0]\nADDR=a\n[SERVER1]\nADDR=b\n[SERVER3]\nADDR=d\n[SERVER4]\nADDR=e\n", "SERVER5"},
        {"last name without digits", "[SERVER1]\nADDR=a\n[MYSERVER]\nADDR=b\n", "SERVER2"},
        {"last name shorter than the prefix", "[abc]\nADDR=a\n", "SERVER1"},
        {"taken candidates are skipped",
         "[SERVER2]\nADDR=x\n[SERVER3]\nADDR=y\n[SERVER1]\nADDR=z\n", "SERVER4"},
        {"a section without ADDR is free", "[SERVER1]\nPORT=7000\n[SERVER0]\nADDR=a\n", "SERVER1"},
        {"an empty ADDR is taken", "[SERVER1]\nADDR=\n[SERVER0]\nADDR=a\n", "SERVER2"},
        {"the free marker as ADDR is free", "[SERVER1]\n" + free + "[SERVER0]\nADDR=a\n",
         "SERVER1"},
        {"names match without case", "[server2]\nADDR=x\n[Server1]\nADDR=a\n", "SERVER3"},
        {"a huge number does not overflow", "[SERVER99999999999999999999999]\nADDR=a\n",
         "SERVER1000000000000000001"},
    };
    // Every case gets a fresh install, so one case's servers.ini cannot leak into the next.
    for (const Case& c : cases) {
        TempInstall install;
        install.writeFile("servers.ini", c.file);
        EXPECT_EQ(ServerList(install.paths().serversIni()).newSectionName(), c.expected) << c.what;
    }
}

// Lengths are in bytes and a Korean syllable is two bytes in CP949, so a cut that would fall
// inside one drops the whole syllable: "a" plus two syllables is five bytes, and a limit of 4
// keeps "a" and the first syllable.
TEST(SetupServerList, CutsValuesOnCharacterBoundaries) {
    const std::string ga = cp949::fromUtf8("가"), na = cp949::fromUtf8("나");
    struct Case {
        std::string text;
        size_t max;
        std::string expected;
    } cases[] = {
        {"abcdef", 4, "abcd"},         {ga + na, 4, ga + na}, {ga + na, 3, ga},
        {"a" + ga + na, 4, "a" + ga},  {"ab" + ga, 3, "ab"},  {"", 5, ""},
        {ga + "\x81", 3, ga + "\x81"},  // a lone lead byte at the end is kept as one byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerList::cutOnCharBoundary(c.text, c.max), c.expected) << c.text;
}

// Two hundred two-byte syllables make 400 bytes; 255 would split the 128th syllable, so the stored
// address stops at 254 bytes, which is 127 whole syllables.
TEST(SetupServerList, WritesAtMost255BytesPerValueAndOneLineDescriptions) {
    TempInstall install;
    ServerList servers(install.paths().serversIni());
    std::string longKorean;
    for (int i = 0; i < 200; ++i) longKorean += cp949::fromUtf8("똠");
    // The description's "\r\n" and lone "\n" each become one space, so the value stays on one line
    // of the INI file.
    ASSERT_TRUE(servers.write({"SERVER0", longKorean, "6667", "", "first\r\nsecond\nthird"}));
    ServerList::Server back = servers.read("SERVER0");
    EXPECT_EQ(back.address, longKorean.substr(0, 254));
    EXPECT_EQ(back.description, "first second third");
    EXPECT_EQ(back.port, "6667");
}

}  // namespace
}  // namespace quib
