// The INI profile files, checked through the class and against the bytes on disk.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/platform/IniFile.h"
#include "support/TestApp.h"

using namespace quib;

namespace {

// Each test gets its own install folder. ini() builds a fresh IniFile on the same path, so a new
// object sees only what earlier writes left on disk.
class IniFileTest : public ::testing::Test {
protected:
    QString path() const { return install.path("settings.ini"); }
    IniFile ini() const { return IniFile(path()); }
    void write(const std::string& bytes) const { install.writeFile("settings.ini", bytes); }
    std::string contents() const { return install.readFile("settings.ini"); }

    quib::test::TempInstall install;
};

TEST_F(IniFileTest, TypedValuesFollowTheProfileRules) {
    // Every line ends in CR LF. The values cover the integer and boolean parsing rules, including
    // signs, padding, trailing junk, overflow and the lowest int.
    write(
        "[T]\r\n"
        "two=2\r\n"
        "zero=0\r\n"
        "minus=-5\r\n"
        "plus=+7\r\n"
        "word=yes\r\n"
        "empty=\r\n"
        "spaced =   42  \r\n"
        "trailing=12abc\r\n"
        "huge=99999999999\r\n"
        "low=-2147483648\r\n");
    struct Case {
        const char* key;
        int integer;   // read with fallback 77
        bool boolean;  // read with fallback true
    };
    // Leading digits count and the rest is ignored, so "12abc" gives 12. A value beyond int, such
    // as 99999999999, gives the fallback 77. Spaces around key and value are trimmed. Only zero
    // reads as false. The lowest int is written as -2147483647 - 1 because 2147483648 does not fit
    // an int literal.
    const Case cases[] = {
        {"two", 2, true},     {"zero", 0, false},
        {"minus", -5, true},  {"plus", 7, true},
        {"word", 77, true},   {"empty", 77, true},
        {"spaced", 42, true}, {"trailing", 12, true},
        {"huge", 77, true},   {"low", -2147483647 - 1, true},
        {"absent", 77, true},
    };
    IniFile file = ini();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(file.readInteger("T", c.key, 77), c.integer);
        EXPECT_EQ(file.readBool("T", c.key, true), c.boolean);
    }
    // "word" is not a number, so the boolean is the fallback itself: false here, true above.
    EXPECT_FALSE(file.readBool("T", "word", false));
    EXPECT_EQ(file.readString("T", "spaced", "x"), "42");
    // A key present with an empty value reads as empty. Only an absent key gives the fallback.
    EXPECT_EQ(file.readString("T", "empty", "x"), "");
    EXPECT_EQ(file.readString("T", "absent", "x"), "x");

    // Integers are written in decimal with their sign, and booleans as "1" and "0".
    ASSERT_TRUE(file.writeInteger("T", "n", -12));
    ASSERT_TRUE(file.writeBool("T", "b", true));
    ASSERT_TRUE(file.writeBool("T", "c", false));
    EXPECT_EQ(file.readString("T", "n", ""), "-12");
    EXPECT_EQ(file.readString("T", "b", ""), "1");
    EXPECT_EQ(file.readString("T", "c", ""), "0");
}

TEST_F(IniFileTest, WritesKeepOrderCommentsAndLayout) {
    write(
        "; settings\r\n"
        "[A]\r\n"
        "one=1\r\n"
        "; about two\r\n"
        "two=2\r\n"
        "\r\n"
        "[B]\r\n"
        "x=old\r\n");
    IniFile file = ini();
    // "a" finds section A. The new key goes after A's last key, "two=2", and before the blank line
    // that separates B.
    ASSERT_TRUE(file.writeString("a", "three", "3"));  // end of its section, before the gap
    ASSERT_TRUE(file.writeString("C", "k", "v"));      // new section at the end
    // The key keeps its spelling from the file, "x"; only the value is replaced.
    ASSERT_TRUE(file.writeString("b", "X", "new"));    // in place, whatever the case
    ASSERT_TRUE(file.writeString("A", "ONE", "uno"));
    EXPECT_EQ(contents(),
              "; settings\r\n"
              "[A]\r\n"
              "one=uno\r\n"
              "; about two\r\n"
              "two=2\r\n"
              "three=3\r\n"
              "\r\n"
              "[B]\r\n"
              "x=new\r\n"
              "[C]\r\n"
              "k=v\r\n");
    // Names come back as written in the file and in file order, whatever case the writes used.
    EXPECT_EQ(file.sections(), (std::vector<std::string>{"A", "B", "C"}));

    // Erasing with a different case removes "[B]" together with its keys. The next check shows
    // that erasing a section that is not there still counts as success.
    ASSERT_TRUE(file.eraseSection("b"));
    EXPECT_EQ(file.sections(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(file.readString("B", "x", "gone"), "gone");
    EXPECT_EQ(file.readString("C", "k", ""), "v");
    EXPECT_TRUE(file.eraseSection("never there"));
}

TEST_F(IniFileTest, NamesMatchWithoutCaseButNeverInsideAKoreanCharacter) {
    IniFile file = ini();
    // ASCII letters in section and key names match without case.
    ASSERT_TRUE(file.writeString("#Korea", "NickName", "a"));
    EXPECT_EQ(file.readString("#KOREA", "nickname", ""), "a");
    ASSERT_TRUE(file.writeString("#korea", "NICKNAME", "b"));
    // The second write found the existing section instead of adding another.
    EXPECT_EQ(file.sections().size(), 1u);
    EXPECT_EQ(file.readString("#Korea", "NickName", ""), "b");

    // 똠 is 8C 63; 8C 43 is another syllable whose second byte is the capital of the first's.
    const std::string ttom = "#\x8C\x63";
    // Folding must skip the second byte of a two-byte character. Otherwise these two names would
    // be one section and the second write would overwrite "1".
    const std::string other = "#\x8C\x43";
    ASSERT_TRUE(file.writeString(ttom, "k", "1"));
    ASSERT_TRUE(file.writeString(other, "k", "2"));
    EXPECT_EQ(file.readString(ttom, "k", ""), "1");
    EXPECT_EQ(file.readString(other, "k", ""), "2");
}

TEST_F(IniFileTest, BytesRoundTripExactly) {
    struct Case {
        std::string section;
        std::string value;
    };
    // The names and values use bytes above 0x7F, control bytes, and "=", ";", "[" and "]". All of
    // them must survive a write and a read unchanged.
    const Case cases[] = {
        {"\xB1\xBC\xB8\xB2", "\xB4\xD0\xB3\xD7\xC0\xD3=;[x] \x94\xEE\x8C\x63"},  // 굴림, 닉네임..
        {"#\x80\xFF\x01", std::string("\x01\x02\x03\x1F\xFE\xA1", 6)},
        {"#a]b=c", "[not a section]"},
        {"[[odd]]", "v"},
    };
    IniFile file = ini();
    for (const Case& c : cases) ASSERT_TRUE(file.writeString(c.section, "Key", c.value));
    std::vector<std::string> names;
    for (const Case& c : cases) {
        EXPECT_EQ(file.readString(c.section, "Key", "?"), c.value) << c.section;
        names.push_back(c.section);
    }
    // Sections are listed in the order they were first written, and bracketed or odd names are
    // reported whole.
    EXPECT_EQ(file.sections(), names);
}

TEST_F(IniFileTest, LineBreaksInAValueBecomeSpaces) {
    IniFile file = ini();
    // Worked example: CR LF, a lone CR and a lone LF each become one space, and "\n\n" becomes
    // two, so the value reads "a b c d  e".
    ASSERT_TRUE(file.writeString("S", "v", "a\r\nb\rc\nd\n\ne"));
    ASSERT_TRUE(file.writeString("S", "after", "ok"));
    EXPECT_EQ(file.readString("S", "v", ""), "a b c d  e");
    EXPECT_EQ(file.readString("S", "after", ""), "ok");
    // No break remains inside the value, so "after" stays a key of its own.
    EXPECT_EQ(contents(), "[S]\r\nv=a b c d  e\r\nafter=ok\r\n");
}

TEST_F(IniFileTest, OnDiskFormatIsPlainWindowsProfileText) {
    IniFile file = ini();
    ASSERT_TRUE(file.writeString("MyInfo", "NickName", "quib"));
    ASSERT_TRUE(file.writeInteger("MyInfo", "WindowWidth", 300));
    ASSERT_TRUE(file.writeBool("SERVER0", "Mode", true));

    // What another reader of the format would do: split at CR LF, brackets, the first "=".
    std::vector<std::string> lines;
    // Each line is cut at the next CR LF and kept without it.
    std::string all = contents();
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find("\r\n", at);
        // The last line must end in CR LF as well.
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(all.substr(at, end - at));
        at = end + 2;
    }
    // Nothing pads the "=", and true is written as 1.
    EXPECT_EQ(lines, (std::vector<std::string>{"[MyInfo]", "NickName=quib", "WindowWidth=300",
                                               "[SERVER0]", "Mode=1"}));
}

TEST_F(IniFileTest, ForeignFilesAreReadLeniently) {
    // Unix line breaks, indentation, no final line break, keys before any section.
    write("stray=1\n  [Server0]  \n\tADDR = irc.example.net \nPORT=6667");
    IniFile file = ini();
    // "stray" lies before any section, so it is listed under no name. A header with spaces around
    // it is still recognised.
    EXPECT_EQ(file.sections(), (std::vector<std::string>{"Server0"}));
    // Key and value are trimmed of tabs and spaces, and names match without case.
    EXPECT_EQ(file.readString("SERVER0", "addr", ""), "irc.example.net");
    EXPECT_EQ(file.readInteger("server0", "PORT", 0), 6667);
    ASSERT_TRUE(file.writeString("Server0", "PASS", "pw"));
    // The added key follows PORT on a line of its own. A LF is added first because the file had no
    // final line break, and the file's LF style is kept instead of CR LF. Everything before it
    // stays byte for byte.
    EXPECT_EQ(contents(),
              "stray=1\n  [Server0]  \n\tADDR = irc.example.net \nPORT=6667\nPASS=pw\n");
}

// A file whose last line ends in a lone CR (the reader breaks lines at LF only): what is
// written after it still starts a line of its own and reads back.
TEST_F(IniFileTest, WritesAfterALastLineEndingInALoneReturnReadBack) {
    // The start texts are: a lone CR after the only section, a lone CR after a second section, and
    // a lone CR after an unclosed header. The last one has no "x" to read back.
    for (const char* start : {"[a]\r\nx=y\r", "[a]\r\nx=y\r\n[b]\r\nz=1\r", "[a\r"}) {
        SCOPED_TRACE(start);
        write(start);
        // Each call builds a new IniFile, so every step reads what the previous step wrote to
        // disk.
        ASSERT_TRUE(ini().writeString("a", "k", "v"));
        ASSERT_TRUE(ini().writeString("new", "k", "w"));
        EXPECT_EQ(ini().readString("a", "k", ""), "v");
        if (std::string(start) != "[a\r") {
            EXPECT_EQ(ini().readString("a", "x", ""), "y");
        }
        EXPECT_EQ(ini().readString("new", "k", ""), "w");
    }
}

TEST_F(IniFileTest, MissingFileReadsAsDefaultsAndFirstWriteCreatesIt) {
    IniFile file = ini();
    EXPECT_EQ(file.readString("MyInfo", "Server", "SERVER0"), "SERVER0");
    EXPECT_EQ(file.readInteger("MyInfo", "WindowWidth", 300), 300);
    EXPECT_TRUE(file.readBool("MyInfo", "FirstTimeChannelRun", true));
    // A missing file has no sections. Erasing from it counts as success.
    EXPECT_TRUE(file.sections().empty());
    EXPECT_TRUE(file.eraseSection("MyInfo"));

    ASSERT_TRUE(file.writeString("MyInfo", "Server", "SERVER3"));
    // The first write created the file, and a fresh reader finds the value without regard to case.
    EXPECT_EQ(IniFile(path()).readString("myinfo", "server", ""), "SERVER3");
}

TEST_F(IniFileTest, WriteIntoMissingFolderFails) {
    IniFile file(install.path("no-such-folder/settings.ini"));
    // The folder does not exist, so the write fails and nothing is left to read.
    EXPECT_FALSE(file.writeString("S", "k", "v"));
    EXPECT_EQ(file.readString("S", "k", "d"), "d");
}

}  // namespace

// Several keys in one go read and write what the one-key calls would, byte for byte.
TEST_F(IniFileTest, ManyKeysAtOnceMatchOneAtATime) {
    // "#a" and "#A" name the same section without case. Lookups and writes use the first of them,
    // and the value "12x" is replaced in place.
    const std::string start =
        "; kept\r\n[MyInfo]\r\nNickName=me\r\n\r\n[#a]\r\nBold=1\r\nwidth = "
        "12x\r\n[#A]\r\nBold=0\r\n";
    // "WIDTH" updates the existing "width" key. The two writes to "#b" first add the section and
    // then overwrite Bold, so "0" wins.
    const std::vector<IniFile::Setting> settings = {
        {"MyInfo", "FirstTimeChannelRun", "0"},
        {"#a", "WIDTH", "30"},
        {"#a", "Height", "40"},
        {"#b", "Bold", "1"},
        {"#b", "Bold", "0"},
    };
    write(start);
    IniFile one = ini();
    for (const auto& s : settings) ASSERT_TRUE(one.writeString(s.section, s.key, s.value));
    const std::string oneByOne = contents();

    write(start);
    // The batch must leave exactly the bytes that the five single writes left.
    ASSERT_TRUE(ini().writeStrings(settings));
    EXPECT_EQ(contents(), oneByOne);

    const std::vector<IniFile::Entry> a = ini().readSection("#A");
    // Only the first "#a" counts: Bold, width and the newly added Height. The later "#A" with
    // Bold=0 is ignored.
    ASSERT_EQ(a.size(), 3u);  // the first section of that name only
    EXPECT_EQ(a[1].key, "width");
    // integerIn finds "width" without case and reads its new value. A missing key gives the
    // fallback.
    EXPECT_EQ(IniFile::integerIn(a, "Width", -1), 30);
    EXPECT_EQ(IniFile::integerIn(a, "Depth", -1), -1);
    EXPECT_TRUE(IniFile::boolIn(a, "bold", false));
    // The later of the two "#b" settings is the one on disk.
    EXPECT_EQ(IniFile::stringIn(ini().readSection("#b"), "Bold", "?"), "0");
    EXPECT_TRUE(ini().readSection("none").empty());

    IniFile missing(install.path("no-such-folder/settings.ini"));
    // With no folder the whole batch fails.
    EXPECT_FALSE(missing.writeStrings(settings));
}
