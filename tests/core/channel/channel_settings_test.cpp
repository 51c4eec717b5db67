// A channel window's settings section: where it lives in settings.ini and what storing and
// reading it cost in file accesses.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "core/channel/ChannelSettings.h"
#include "core/platform/IniFile.h"
#include "support/TestApp.h"

namespace quib {
namespace {

// Counts the opens of one file and the renames onto it (each write goes through a temporary
// file and a rename) while it watches.  The kernel queues the events as the calls happen, so
// they can be read back straight after the calls.
class FileAccessCounter {
public:
    explicit FileAccessCounter(const QString& path)
        : name_(QFileInfo(path).fileName().toStdString()) {
        fd_ = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(fd_, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          IN_OPEN | IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FileAccessCounter() { close(fd_); }

    struct Counts {
        int opens = 0;
        int writes = 0;
    };
    Counts take() {
        Counts counts;
        alignas(inotify_event) char buffer[8192];
        while (true) {
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name_ == event->name) {
                    if (event->mask & IN_OPEN) ++counts.opens;
                    if (event->mask & IN_MOVED_TO) ++counts.writes;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return counts;
    }

private:
    std::string name_;
    int fd_ = -1;
};

class ChannelSettingsTest : public ::testing::Test {
protected:
    struct ApplicationFirst {
        ApplicationFirst() { test::ensureApplication(); }
    } application_;
    test::TempInstall install;
    QString path = install.paths().settingsIni();
};

TEST_F(ChannelSettingsTest, ChannelSectionsNeverMeetTheProgramsOwn) {
    struct Case {
        const char* channel;
        const char* section;
    };
    const Case cases[] = {
        {"#quib", "#quib"}, {"&local", "&local"},  {"+modeless", "+modeless"},
        {"!safe", "!safe"}, {"MyInfo", "#MyInfo"}, {"myinfo", "#myinfo"},
        {"", "#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(ChannelSettings::sectionOf(c.channel), c.section);
    }

    // A layout stored under a non-channel name leaves the main window's keys alone.
    IniFile ini(path);
    ini.writeInteger("MyInfo", "WindowPosX", 7);
    ini.writeInteger("MyInfo", "WindowWidth", 640);
    ChannelSettings layout;
    layout.top = 300;
    layout.width = 99;
    layout.write(ini, "MyInfo");
    ChannelSettings::writeFont(ini, "myinfo", 12, "Font");
    EXPECT_EQ(ini.readInteger("MyInfo", "WindowPosX", -1), 7);
    EXPECT_EQ(ini.readInteger("MyInfo", "WindowWidth", -1), 640);
    EXPECT_EQ(ini.readString("MyInfo", "MainFontName", "<none>"), "<none>");
    EXPECT_EQ(ChannelSettings::read(ini, "MyInfo").width, 99);
    EXPECT_EQ(ChannelSettings::read(ini, "myinfo").fontSize, 12);
}

TEST_F(ChannelSettingsTest, StoredSectionsOfEarlierVersionsReadBack) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[MyInfo]\r\nFirstTimeChannelRun=0\r\n[#old]\r\nBold=1\r\nColorIndex=4\r\n"
        "WindowPosX=30\r\nWindowPosY=40\r\nwindowwidth=500\r\nAutoShow=1\r\n"
        "MainFontSize=11\r\nMainFontName=Nanum\r\n");
    file.close();
    const ChannelSettings s = ChannelSettings::read(IniFile(path), "#OLD");
    EXPECT_TRUE(s.bold);
    EXPECT_EQ(s.colorIndex, 4);
    EXPECT_EQ(s.top, 30);
    EXPECT_EQ(s.left, 40);
    EXPECT_EQ(s.width, 500);
    EXPECT_EQ(s.height, 400);  // the default
    EXPECT_TRUE(s.autoShow);
    EXPECT_EQ(s.fontSize, 11);
    EXPECT_EQ(s.fontName, "Nanum");
}

// Opening a window reads the file once; storing its layout reads it once and writes it once,
// and not at all when nothing changed.
TEST_F(ChannelSettingsTest, ReadingIsOneReadAndStoringOneWrite) {
    IniFile ini(path);
    ini.writeString("MyInfo", "NickName", "me");
    FileAccessCounter counter(path);

    ChannelSettings s = ChannelSettings::read(ini, "#a");
    FileAccessCounter::Counts counts = counter.take();
    EXPECT_EQ(counts.opens, 1);
    EXPECT_EQ(counts.writes, 0);

    s.width = 321;
    s.write(ini, "#a");
    counts = counter.take();
    EXPECT_EQ(counts.writes, 1);
    EXPECT_LE(counts.opens, 1);  // the read before the write; the new file is a temporary one

    const ChannelSettings stored = s;
    s.write(ini, "#a", &stored);
    counts = counter.take();
    EXPECT_EQ(counts.writes, 0);

    s.height = 123;
    s.write(ini, "#a", &stored);
    EXPECT_EQ(counter.take().writes, 1);
    const ChannelSettings back = ChannelSettings::read(ini, "#a");
    EXPECT_EQ(back.width, 321);
    EXPECT_EQ(back.height, 123);
    EXPECT_EQ(ini.readString("MyInfo", "NickName", ""), "me");
    EXPECT_FALSE(ini.readBool("MyInfo", "FirstTimeChannelRun", true));
}

}  // namespace
}  // namespace quib
