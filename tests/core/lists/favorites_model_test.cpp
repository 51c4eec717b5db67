// The favourite channels and favorite.ini: what comes in, what goes back, byte for byte.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>

#include "core/lists/FavoritesModel.h"
#include "core/platform/Cp949.h"
#include "support/TestApp.h"

namespace quib::test {
namespace {

class FavoritesModelTest : public ::testing::Test {
protected:
    // Raw bytes of the file, so checks compare exactly what was written, CR LF included.
    std::string file() const { return install.readFile("favorite.ini"); }
    std::vector<std::string> channels() const {
        std::vector<std::string> out;
        for (int row = 0; row < model.count(); ++row) out.push_back(model.channelAt(row));
        return out;
    }

    TempInstall install;
    // Declared after install, so the temporary folder exists before the model is built on its
    // paths; load() and save() use that folder.
    FavoritesModel model{install.paths()};
};

const std::string kBwelg = cp949::fromUtf8("#뷁");  // 94 EE
const std::string kDdom = cp949::fromUtf8("#똠");   // 8C 63
// Not CP949 at all: it still names the section and goes back on the wire unchanged.
const std::string kInvalid = "#\xFF\x80z";

TEST_F(FavoritesModelTest, KoreanAndUndecodableChannelsComeBackByteForByte) {
    // These ASSERTs check the converter's bytes before the rest of the test depends on them.
    ASSERT_EQ(kBwelg, "#\x94\xEE");
    ASSERT_EQ(kDdom, "#\x8C\x63");
    // Sections are stored out of order and with CR LF line ends, so a save that changes nothing
    // must still reproduce them exactly.
    const std::string stored = "[" + kDdom + "]\r\nAutoJoin=0\r\n[#alpha]\r\nAutoJoin=1\r\n[" +
                               kInvalid + "]\r\nAutoJoin=1\r\n[" + kBwelg + "]\r\nAutoJoin=0\r\n";
    install.writeFile("favorite.ini", stored);
    model.load();
    ASSERT_EQ(model.count(), 4);
    const std::vector<std::string> listed = channels();
    EXPECT_EQ(listed.front(), "#alpha");
    for (const std::string& channel : {kDdom, kInvalid, kBwelg})
        EXPECT_NE(std::find(listed.begin(), listed.end(), channel), listed.end()) << channel;
    const QModelIndex korean =
        model.index(int(std::find(listed.begin(), listed.end(), kBwelg) - listed.begin()));
    // The display role decodes the channel to text; ChannelRole returns the stored bytes
    // unchanged.
    EXPECT_EQ(korean.data().toString(), QStringLiteral("#뷁"));
    EXPECT_EQ(korean.data(FavoritesModel::ChannelRole).toByteArray(), QByteArray("#\x94\xEE"));

    model.save();
    EXPECT_EQ(file(), stored);

    // Written afresh, every section name is the channel's own bytes.
    install.writeFile("favorite.ini", "");
    model.save();
    std::string expected;
    for (int row = model.count() - 1; row >= 0; --row)
        expected += "[" + model.channelAt(row) +
                    "]\r\nAutoJoin=" + (model.autoJoinAt(row) ? "1" : "0") + "\r\n";
    EXPECT_EQ(file(), expected);
    FavoritesModel again(install.paths());
    again.load();
    std::vector<std::string> marked = again.autoJoinChannels();
    // Sorted so that the comparison does not depend on row order.
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, (std::vector<std::string>{"#alpha", kInvalid}));
}

TEST_F(FavoritesModelTest, SaveWritesEveryMarkIntoTheFileAsItStands) {
    // A comment line, an extra key, a section without AutoJoin, and a value that is no number; the
    // save below must keep the first two and rewrite the rest.
    install.writeFile("favorite.ini",
                      "; kept\r\n[#alpha]\r\nAutoJoin=1\r\nNote=x\r\n[#bare]\r\n[#zeta]\r\n"
                      "AutoJoin=yes\r\n");
    model.load();
    // No AutoJoin (or no number there): marked.
    EXPECT_EQ(model.autoJoinChannels(), (std::vector<std::string>{"#alpha", "#bare", "#zeta"}));

    model.setAutoJoin(0, false);
    model.add(kBwelg, true);
    model.add("#beta", false);
    model.save();
    // Values replaced in place, keys added at the end of their section, new sections at the
    // end of the file from the bottom row up.
    EXPECT_EQ(file(),
              "; kept\r\n[#alpha]\r\nAutoJoin=0\r\nNote=x\r\n[#bare]\r\nAutoJoin=1\r\n"
              "[#zeta]\r\nAutoJoin=1\r\n[" +
                  kBwelg + "]\r\nAutoJoin=1\r\n[#beta]\r\nAutoJoin=0\r\n");

    FavoritesModel again(install.paths());
    again.load();
    EXPECT_EQ(again.autoJoinChannels(), (std::vector<std::string>{"#bare", "#zeta", kBwelg}));
}

TEST_F(FavoritesModelTest, RowsStayInTextOrderAndTheHigherOfTwoEqualRowsWins) {
    model.load();  // no file: nothing
    EXPECT_EQ(model.count(), 0);
    struct Step {
        std::string channel;
        bool autoJoin;
        int row;  // where it lands
    };
    const Step steps[] = {
        {"#m", true, 0}, {"#z", true, 1}, {"#a", false, 0}, {kBwelg, true, 3}, {"#m", false, 1}};
    for (const Step& step : steps) EXPECT_EQ(model.add(step.channel, step.autoJoin), step.row);
    EXPECT_EQ(channels(), (std::vector<std::string>{"#a", "#m", "#m", "#z", kBwelg}));
    // Only the marked #m is listed, even though the name appears twice.
    EXPECT_EQ(model.autoJoinChannels(), (std::vector<std::string>{"#m", "#z", kBwelg}));

    model.save();
    EXPECT_FALSE(model.autoJoinAt(1));
    // A single #m section is written, holding AutoJoin=0: rows go from the bottom up, so row 1 is
    // written after row 2 and its value replaces row 2's.
    EXPECT_EQ(file(), "[" + kBwelg +
                          "]\r\nAutoJoin=1\r\n[#z]\r\nAutoJoin=1\r\n[#m]\r\nAutoJoin=0\r\n"
                          "[#a]\r\nAutoJoin=0\r\n");
}

TEST_F(FavoritesModelTest, RemoveErasesTheSectionAtOnce) {
    install.writeFile("favorite.ini", "[#a]\r\nAutoJoin=1\r\n[" + kBwelg + "]\r\nAutoJoin=0\r\n");
    model.load();
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Removing a row rewrites the file at once, with no save() call, and emits rowsRemoved once.
    model.remove(1);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(channels(), std::vector<std::string>{"#a"});
    EXPECT_EQ(file(), "[#a]\r\nAutoJoin=1\r\n");
    // No such row: nothing changes.
    for (int row : {-1, 1}) model.remove(row);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(file(), "[#a]\r\nAutoJoin=1\r\n");
}

TEST_F(FavoritesModelTest, TheCheckBoxRoleSetsTheMark) {
    model.add("#a", false);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex row = model.index(0);
    EXPECT_TRUE(model.flags(row).testFlag(Qt::ItemIsUserCheckable));
    // Checking through CheckStateRole sets the mark and emits exactly one dataChanged.
    EXPECT_TRUE(model.setData(row, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model.autoJoinAt(0));
    EXPECT_EQ(row.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(changed.size(), 1);
    // The text is not the user's to edit.
    EXPECT_FALSE(model.setData(row, "#b", Qt::EditRole));
    EXPECT_EQ(model.channelAt(0), "#a");
}

}  // namespace
}  // namespace quib::test
