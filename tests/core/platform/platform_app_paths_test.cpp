// Where the program keeps its files: beside a writable executable, else in the desktop's
// folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "support/TestApp.h"

using namespace quib;

namespace {

AppPaths::Surroundings around(bool writable) {
    AppPaths::Surroundings s;
    s.executableFolder = "/opt/quib/bin";
    s.canWrite = [writable](const QString& folder) {
        EXPECT_EQ(folder, "/opt/quib/bin");
        return writable;
    };
    s.home = "/home/kim";
    return s;
}

TEST(AppPathsTest, AWritableExecutableFolderHoldsEverything) {
    const AppPaths paths = AppPaths::decide(around(true));
    EXPECT_FALSE(paths.installed());
    EXPECT_EQ(paths.settingsIni(), "/opt/quib/bin/settings.ini");
    EXPECT_EQ(paths.favoriteIni(), "/opt/quib/bin/favorite.ini");
    EXPECT_EQ(paths.serversIni(), "/opt/quib/bin/servers.ini");
    EXPECT_EQ(paths.logFolder(), "/opt/quib/bin/logs");
    // The download folder ends with a separator, so a file name can be appended directly.
    EXPECT_EQ(paths.downloadFolderWithSeparator(), "/opt/quib/bin/");
}

TEST(AppPathsTest, AnInstalledProgramUsesTheDesktopFolders) {
    struct Case {
        const char* what;
        QString configHome, dataHome, downloads;
        QString settings, logs, download;
    };
    // A trailing slash on a setting is absorbed ("/x/data/" gives "/x/data/quib/logs"). Unset or
    // relative settings fall back to folders under home, while an absolute downloads folder with
    // Korean letters is kept.
    const Case cases[] = {
        {"set", "/x/conf", "/x/data/", "/x/Down",  //
         "/x/conf/quib/settings.ini", "/x/data/quib/logs", "/x/Down/"},
        {"unset", "", "", "",  //
         "/home/kim/.config/quib/settings.ini", "/home/kim/.local/share/quib/logs",
         "/home/kim/Downloads/"},
        {"relative values do not count", "conf", "data", "/home/kim/받은 파일",  //
         "/home/kim/.config/quib/settings.ini", "/home/kim/.local/share/quib/logs",
         "/home/kim/받은 파일/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppPaths::Surroundings s = around(false);
        s.configHome = c.configHome;
        s.dataHome = c.dataHome;
        s.downloads = c.downloads;
        const AppPaths paths = AppPaths::decide(s);
        EXPECT_TRUE(paths.installed());
        EXPECT_EQ(paths.settingsIni(), c.settings);
        EXPECT_EQ(QFileInfo(paths.favoriteIni()).path(), QFileInfo(c.settings).path());
        EXPECT_EQ(paths.logFolder(), c.logs);
        // The download folder is returned as CP949 bytes, so it is decoded before being compared
        // with the expected text.
        EXPECT_EQ(cp949::toUnicode(paths.downloadFolderWithSeparator()), c.download);
    }
}

// The program's own probe, on folders it can and cannot write to, whoever runs the tests:
// a folder under /proc refuses new files even to root, and an installation prefix is
// recognised by its desktop entry.
TEST(AppPathsTest, TheProbeTellsAFolderOfOurOwnFromAnInstalledOne) {
    quib::test::ensureApplication();
    const AppPaths::Surroundings real = AppPaths::surroundings();
    // canWrite is a callable, so it is checked for being set before it is called below.
    ASSERT_TRUE(real.canWrite);
    QTemporaryDir dir;
    EXPECT_TRUE(real.canWrite(dir.path()));
    // Hidden files are listed too, so any file the probe left behind would be found.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << "the probe leaves nothing behind";
    EXPECT_FALSE(real.canWrite("/proc/self"));
    EXPECT_FALSE(real.canWrite(dir.filePath("missing")));

    ASSERT_TRUE(QDir(dir.path()).mkpath("prefix/bin"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("prefix/share/applications"));
    QFile entry(dir.filePath("prefix/share/applications/quib.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    // The test itself can write into prefix/bin, yet the probe answers false because the desktop
    // entry under prefix/share/applications marks this prefix as an installation.
    EXPECT_FALSE(real.canWrite(dir.filePath("prefix/bin")));

    AppPaths::Surroundings installed = real;
    installed.executableFolder = dir.filePath("prefix/bin");
    installed.configHome = dir.filePath("config");
    installed.dataHome = dir.filePath("data");
    // With the executable in that installed prefix, settings and logs go under the given config
    // and data folders, each with a quib subfolder.
    const AppPaths paths = AppPaths::decide(installed);
    EXPECT_EQ(paths.settingsIni(), dir.filePath("config/quib/settings.ini"));
    EXPECT_EQ(paths.logFolder(), dir.filePath("data/quib/logs"));
}

}  // namespace
