// The main window's part in the program's files: the chat log follows the saved choice, and
// settings that cannot be written are told once in a box, then only in the status window.
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>

#include "core/channel/ChatLog.h"
#include "core/platform/Cp949.h"
#include "mainform_fixture.h"
#include "ui/setup/SetupModalDriver.h"
#include "ui/setup/TIrcConnectForm.h"

namespace quib::test {
namespace {

int64_t statusLinesContaining(TIrcMainForm& form, const QString& part) {
    int64_t count = 0;
    for (int64_t i = 0; i < form.statusLog().lineCount(); ++i)
        if (form.statusLog().text(i).contains(part)) ++count;
    return count;
}

TEST_F(MainFormTest, TheChatLogFollowsTheSavedChoice) {
    install.writeFile("settings.ini", "[MyInfo]\r\nChatLog=1\r\n");
    install.writeFile("servers.ini", "[SERVER0]\r\nADDR=host\r\nPORT=6667\r\n");
    auto form = startProgram();
    EXPECT_TRUE(form->chatLog().enabled());
    EXPECT_EQ(form->chatLog().folder(), install.paths().logFolder());

    // Unticked and saved in the connect dialog: off at once.
    WhenModal<TIrcConnectForm> driver([](TIrcConnectForm& dialog) {
        dialog.findChild<QCheckBox*>("CheckBox2")->setChecked(false);
        dialog.findChild<QPushButton*>("SaveAndExit")->click();
    });
    trigger(*form, "ToServer");
    EXPECT_TRUE(driver.ran());
    EXPECT_FALSE(form->chatLog().enabled());
    EXPECT_EQ(settings().readString("MyInfo", "ChatLog", "<absent>"), "0");
}

TEST_F(MainFormTest, SettingsThatCannotBeWrittenAreToldOnceThenOnlyInTheStatusWindow) {
    // settings.ini a folder: neither readable nor replaceable, whoever runs the test.
    ASSERT_TRUE(QDir(install.paths().folder()).mkdir("settings.ini"));
    auto form = startProgram();
    QSignalSpy ended(form.get(), &TIrcMainForm::programEnded);
    // The exit stores the layout: five values, five failed writes.
    trigger(*form, "X1");
    ASSERT_EQ(ended.count(), 1);
    ASSERT_EQ(prompter.notices.size(), 1u);
    const std::string& box = prompter.notices[0].text;
    EXPECT_NE(box.find(cp949::fromUnicode(install.paths().settingsIni())), std::string::npos)
        << box;
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(statusLinesContaining(*form, install.paths().settingsIni()), 5);
}

}  // namespace
}  // namespace quib::test
