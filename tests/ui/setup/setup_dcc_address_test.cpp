// The connect dialog's DCC address: kept only when it is an address a peer can be told.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <memory>

#include "core/platform/IniFile.h"
#include "core/setup/ConnectionProfile.h"
#include "support/RecordingPrompter.h"
#include "support/TestApp.h"
#include "support/Widgets.h"
#include "ui/setup/TIrcConnectForm.h"

namespace quib {
namespace {

// Each row types a value into the DCC address box, saves, then checks the same expected value in
// three places: the profile, the MyInfo section of the settings file, and a second form opened
// afterwards. A dotted address with spaces around it is kept trimmed, while a Korean word, a host
// name and an empty box all leave an empty string.
TEST(SetupDccAddress, ADottedAddressIsSavedAndAnythingElseMeansAutomatic) {
    test::ensureApplication();
    test::TempInstall install;
    ConnectionProfile profile;
    RecordingPrompter prompter;
    // Every form in the loop works on this one install and this one profile, so each row's checks
    // read back what that row's own save wrote over the previous row.
    install.writeFile("servers.ini", "[SERVER0]\r\nADDR=127.0.0.1\r\nPORT=6667\r\n");
    struct Row {
        QString typed;
        std::string kept;
    };
    const Row rows[] = {
        {QStringLiteral(" 203.0.113.5 "), "203.0.113.5"},
        {QStringLiteral("공유기"), ""},
        {QStringLiteral("host.example"), ""},
        {QString(), ""},
    };
    for (const Row& row : rows) {
        // The callback passed last answers false for whatever two strings it is given.
        TIrcConnectForm form(profile, install.paths(), prompter,
                             [](const std::string&, const std::string&) { return false; });
        form.OnCreateActExecute();
        auto* edit = test::child<QLineEdit>(form, "DccAddress");
        // ASSERT rather than EXPECT: setText on a null pointer would crash the whole run instead
        // of failing the row.
        ASSERT_NE(edit, nullptr);
        edit->setText(row.typed);
        test::child<QPushButton>(form, "SaveAndExit")->click();
        // The typed text is streamed so a failure names the row it came from.
        EXPECT_EQ(profile.dccAddress, row.kept) << row.typed.toStdString();
        // The default "?" keeps a missing key from passing the rows whose expected value is the
        // empty string.
        EXPECT_EQ(IniFile(install.paths().settingsIni()).readString("MyInfo", "DccAddress", "?"),
                  row.kept);
        // The next opening shows what was kept.
        TIrcConnectForm again(profile, install.paths(), prompter,
                              [](const std::string&, const std::string&) { return false; });
        again.OnCreateActExecute();
        EXPECT_EQ(test::child<QLineEdit>(again, "DccAddress")->text().toStdString(), row.kept);
    }
}

// Rows are {typed first, typed last, kept first, kept last}. 15000-15010 is kept as is; a last of
// 0 with first 15000 becomes the single port 15000-15000; 80-90, a reversed 15010-15000 and a
// first of 0 are all cleared to 0-0; and 0-0 stays 0-0.
TEST(SetupDccAddress, APortRangeIsKeptOnlyWhenAListenerMayUseIt) {
    test::ensureApplication();
    test::TempInstall install;
    ConnectionProfile profile;
    RecordingPrompter prompter;
    install.writeFile("servers.ini", "[SERVER0]\r\nADDR=127.0.0.1\r\nPORT=6667\r\n");
    struct Row {
        int first, last;
        int keptFirst, keptLast;
    };
    const Row rows[] = {
        {15000, 15010, 15000, 15010}, {15000, 0, 15000, 15000}, {80, 90, 0, 0},
        {15010, 15000, 0, 0},         {0, 15010, 0, 0},         {0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        TIrcConnectForm form(profile, install.paths(), prompter,
                             [](const std::string&, const std::string&) { return false; });
        form.OnCreateActExecute();
        // The expected values are what the save keeps, which is not always what the boxes show
        // after setValue.
        test::child<QSpinBox>(form, "DccPortFirst")->setValue(row.first);
        test::child<QSpinBox>(form, "DccPortLast")->setValue(row.last);
        test::child<QPushButton>(form, "SaveAndExit")->click();
        EXPECT_EQ(profile.dccPortFirst, row.keptFirst) << row.first << "-" << row.last;
        EXPECT_EQ(profile.dccPortLast, row.keptLast) << row.first << "-" << row.last;
        const IniFile settings(install.paths().settingsIni());
        // A default of -1 tells a missing key apart from a stored 0, which several rows expect.
        EXPECT_EQ(settings.readInteger("MyInfo", "DccPortFirst", -1), row.keptFirst);
        EXPECT_EQ(settings.readInteger("MyInfo", "DccPortLast", -1), row.keptLast);
    }
}

}  // namespace
}  // namespace quib
