// A settings file that cannot be written: the caller learns why, the watcher hears of it, and
// the alarm shows one box a session and logs every failure.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "core/platform/SettingsWriteAlarm.h"
#include "support/RecordingPrompter.h"
#include "support/TestApp.h"
#include "support/TextCodes.h"

using namespace quib;

namespace {

using quib::test::k;

// True when part occurs anywhere in text.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Keeps each reported failure in order, as its path and reason text.
struct RecordingWatcher : IniWriteWatcher {
    void iniWriteFailed(const QString& path, const std::string& reason) override {
        heard.push_back({path, reason});
    }
    std::vector<std::pair<QString, std::string>> heard;
};

class SettingsWriteTest : public ::testing::Test {
protected:
    // Failures that hold for root too: a folder that is a plain file, a file that is a folder.
    QString underAFile() const {
        // "plain" is a file, so a settings.ini "inside" it cannot be opened whoever runs the test.
        install.writeFile("plain", "x");
        return install.path("plain") + "/settings.ini";
    }
    QString aFolder() const {
        // A folder named settings.ini sits where the file belongs, so it can be neither read nor
        // written as a file.
        QDir(install.paths().folder()).mkdir("settings.ini");
        return install.path("settings.ini");
    }

    quib::test::TempInstall install;
};

TEST_F(SettingsWriteTest, AFailedWriteTellsTheCallerAndTheWatcherWhy) {
    struct Case {
        const char* what;
        QString path;
        const char* reason;
        bool eraseFails;  // erasing from a file that is not there writes nothing
    };
    const Case cases[] = {
        {"no folder", underAFile(), "폴더가 없습니다", false},
        {"a folder in the file's place", aFolder(), "파일을 읽을 수 없어서", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWatcher watcher;
        IniFile ini(c.path, &watcher);
        EXPECT_FALSE(ini.writeString("MyInfo", "NickName", "kim"));
        // writeFailure holds the reason text of the failed write.
        EXPECT_TRUE(contains(ini.writeFailure(), k(c.reason))) << ini.writeFailure();
        EXPECT_FALSE(ini.writeStrings({{"MyInfo", "A", "1"}, {"MyInfo", "B", "2"}}));
        // With no folder, erasing has nothing to read and writes nothing, so it succeeds. A folder
        // in the file's place cannot be read, so erasing fails too.
        EXPECT_EQ(ini.eraseSection("MyInfo"), !c.eraseFails);
        // Worked count: writeString and writeStrings give one report each, so 2. A failing erase
        // adds a third. The two-key batch reports once, not once per key.
        ASSERT_EQ(watcher.heard.size(), c.eraseFails ? 3u : 2u);
        EXPECT_EQ(watcher.heard[0].first, c.path);
        EXPECT_TRUE(contains(watcher.heard[0].second, k(c.reason))) << watcher.heard[0].second;
    }
}

TEST_F(SettingsWriteTest, ASuccessfulWriteClearsTheFailureAndTellsNobody) {
    RecordingWatcher watcher;
    IniFile broken(underAFile(), &watcher);
    EXPECT_FALSE(broken.writeInteger("MyInfo", "WindowWidth", 300));
    IniFile fine(install.paths().settingsIni(), &watcher);
    EXPECT_TRUE(fine.writeInteger("MyInfo", "WindowWidth", 300));
    // Writing the same value again leaves the disk alone, so it can neither fail nor report.
    EXPECT_TRUE(fine.writeInteger("MyInfo", "WindowWidth", 300));  // unchanged: no write
    EXPECT_TRUE(fine.writeFailure().empty());
    // The one report heard is the broken write's.
    EXPECT_EQ(watcher.heard.size(), 1u);
    EXPECT_EQ(install.readFile("settings.ini"), "[MyInfo]\r\nWindowWidth=300\r\n");
}

TEST_F(SettingsWriteTest, TheAlarmShowsOneBoxASessionAndLogsEveryFailure) {
    RecordingPrompter prompter;
    std::vector<std::string> status;
    // Every line the alarm logs is collected here.
    SettingsWriteAlarm alarm(prompter, [&](std::string_view line) { status.emplace_back(line); });
    // Through the paths every part uses.
    AppPaths paths(install.path("plain"));
    // The file is created after the paths were built, so every ini under that folder lies below a
    // plain file.
    install.writeFile("plain", "x");
    // From here on, failures of every ini these paths hand out reach the alarm.
    paths.reportIniFailuresTo(&alarm);

    paths.settings().writeString("MyInfo", "NickName", "kim");
    ASSERT_EQ(prompter.notices.size(), 1u);
    const std::string& box = prompter.notices[0].text;
    // The box names the failing file in CP949 bytes, together with the reason.
    EXPECT_TRUE(contains(box, cp949::fromUnicode(paths.settingsIni()))) << box;
    EXPECT_TRUE(contains(box, k("폴더가 없습니다"))) << box;
    EXPECT_TRUE(contains(box, k("설정 파일을 저장하지 못했습니다"))) << box;
    // The alarm uses a notice, not a message.
    EXPECT_TRUE(prompter.messages.empty()) << "a box that would stop the program";

    // A second failing file raises no second box. Erasing from a file that is not there writes
    // nothing, so it reports nothing.
    paths.favorites().writeBool("#c", "AutoJoin", true);
    paths.servers().eraseSection("SERVER0");  // nothing to erase in a file that is not there
    EXPECT_EQ(prompter.notices.size(), 1u);
    // Both failures were logged in order: settings first, then favorites. The erase was not
    // logged.
    ASSERT_EQ(status.size(), 2u);
    EXPECT_TRUE(contains(status[0], cp949::fromUnicode(paths.settingsIni()))) << status[0];
    EXPECT_TRUE(contains(status[1], cp949::fromUnicode(paths.favoriteIni()))) << status[1];
    // Each logged line ends in CR LF.
    EXPECT_EQ(status[1].substr(status[1].size() - 2), "\r\n");

    // After detaching, a failure no longer reaches the alarm.
    paths.reportIniFailuresTo(nullptr);
    paths.settings().writeString("MyInfo", "NickName", "kim");
    EXPECT_EQ(status.size(), 2u);
}

}  // namespace
