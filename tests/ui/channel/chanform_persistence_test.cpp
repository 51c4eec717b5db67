// A channel window's layout and options in settings.ini.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QSplitter>

#include <QGuiApplication>
#include <QScreen>

#include "chanform_fixture.h"
#include "ui/platform/WindowPlacement.h"
#include "core/platform/Cp949.h"

namespace quib::test {
namespace {

using ChanFormPersistenceTest = ChanFormTest;

// Sends the deactivation event straight to the window instead of activating another one, so the
// layout is written before the settings are read back on the following lines.
void deactivate(QWidget& window) {
    QEvent event(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window, &event);
}

TEST_F(ChanFormPersistenceTest, FirstJoinOpensWithTheDefaults) {
    TChanForm& form = session->open("#new");
    ASSERT_TRUE(form.isVisible());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The whole frame, title bar included, must lie inside the primary screen's usable area; on
    // failure the frame's x is printed.
    EXPECT_TRUE(area.contains(form.frameGeometry())) << form.frameGeometry().x();
    EXPECT_EQ(form.size(), QSize(450, 400));
    // The next new channel opens a step down and right, not on top of it; a window put back
    // where it was stored stays there.
    TChanForm& next = session->open("#next");
    // The second window's top-left is offset from the first by the cascade step on both axes.
    EXPECT_EQ(next.geometry().topLeft() - form.geometry().topLeft(),
              QPoint(placement::kCascadeStep, placement::kCascadeStep));
    EXPECT_TRUE(area.contains(next.frameGeometry()));
    EXPECT_EQ(child<QWidget>(form, "TopicWin")->height(), 70);
    EXPECT_EQ(child<QWidget>(form, "CmdWindow")->height(), 80);
    EXPECT_EQ(child<QWidget>(form, "NickListWindow")->width(), 130);
    for (const char* name : {"Bold", "Underline", "Color", "Reverse"})
        EXPECT_FALSE(child<QCheckBox>(form, name)->isChecked()) << name;
    // With no stored ColorIndex the colour box starts at index 1, not 0.
    EXPECT_EQ(child<QComboBox>(form, "ColorBox1")->currentIndex(), 1);
    EXPECT_EQ(form.outputFont().family(), "굴림체");
    EXPECT_EQ(form.outputFont().pointSize(), 9);
    EXPECT_FALSE(form.autoShow());
}

TEST_F(ChanFormPersistenceTest, LayoutRoundTripsWithTopAndLeftCrossed) {
    // Values are written before open, because the window reads its section of the settings when it
    // is created.
    IniFile ini = session->settings();
    ini.writeInteger("#c", "TopicHeight", 100);
    ini.writeInteger("#c", "CommandHeight", 120);
    ini.writeInteger("#c", "NickListWidth", 200);
    ini.writeInteger("#c", "WindowWidth", 640);
    ini.writeInteger("#c", "WindowHeight", 480);
    ini.writeBool("#c", "Bold", true);
    ini.writeBool("#c", "Color", true);
    ini.writeInteger("#c", "ColorIndex", 4);
    // A pointer rather than a reference, because the window is destroyed further down and the name
    // is pointed at the new one.
    TChanForm* form = &session->open("#c");
    EXPECT_EQ(child<QWidget>(*form, "TopicWin")->height(), 100);
    EXPECT_EQ(child<QWidget>(*form, "CmdWindow")->height(), 120);
    EXPECT_EQ(child<QWidget>(*form, "NickListWindow")->width(), 200);
    EXPECT_TRUE(child<QCheckBox>(*form, "Bold")->isChecked());
    // The prefix is built from the ticked attribute boxes and the colour index: Bold and Color
    // ticked with index 4 give the two control bytes followed by "4"; Underline and Reverse add
    // nothing here.
    EXPECT_EQ(form->attributePrefix(),
              "\x02\x03"
              "4");

    // A bigger window keeps the panels and gives the room to the conversation.
    form->resize(800, 600);
    // Growing from 640x480 to 800x600 leaves the topic at 100 and the nick list at 200, so the
    // extra 160x120 goes to the other panes.
    EXPECT_EQ(child<QWidget>(*form, "TopicWin")->height(), 100);
    EXPECT_EQ(child<QWidget>(*form, "NickListWindow")->width(), 200);

    form->move(200, 100);
    // Read with a default of true, so an absent key also counts as a first run; the deactivation
    // below must clear it.
    EXPECT_TRUE(ini.readBool("MyInfo", "FirstTimeChannelRun", true));
    deactivate(*form);
    // The window was moved to x=200, y=100, yet WindowPosX holds 100 and WindowPosY holds 200;
    // reopening at (200, 100) further down shows the read crosses them back the same way.
    EXPECT_EQ(ini.readInteger("#c", "WindowPosX", -1), 100);
    EXPECT_EQ(ini.readInteger("#c", "WindowPosY", -1), 200);
    EXPECT_EQ(ini.readInteger("#c", "WindowWidth", -1), 800);
    EXPECT_EQ(ini.readInteger("#c", "TopicHeight", -1), 100);
    EXPECT_EQ(ini.readInteger("#c", "CommandHeight", -1), 120);
    EXPECT_EQ(ini.readInteger("#c", "NickListWidth", -1), 200);
    EXPECT_EQ(ini.readInteger("#c", "ColorIndex", -1), 4);
    EXPECT_FALSE(ini.readBool("MyInfo", "FirstTimeChannelRun", true));

    // Leaving the channel destroys the window; the next join finds it where it was.
    child<QCheckBox>(*form, "Underline")->setChecked(true);
    // Underline was ticked without another deactivation, so finding it ticked after the window is
    // destroyed and reopened shows the options are also stored on destruction.
    ASSERT_TRUE(session->mainSock.Windows().remove(session->mainSock.Windows().findByName("#c")));
    form = &session->open("#c");
    EXPECT_EQ(form->pos(), QPoint(200, 100));
    EXPECT_EQ(form->size(), QSize(800, 600));
    EXPECT_TRUE(child<QCheckBox>(*form, "Underline")->isChecked());
}

// Whatever the splitters allow is stored, and comes back as it was stored: the smallest topic
// area (60), command area (80) and nick list (50) included.
TEST_F(ChanFormPersistenceTest, StoredPanelSizesFromTheSplittersMinimumUpComeBackExactly) {
    struct Case {
        int topic;
        int command;
        int nickList;
    };
    // Each case gets its own channel name from the round counter, so no case reads another's
    // section; the first row is the smallest size each splitter allows.
    const Case cases[] = {{60, 80, 50}, {61, 81, 51}, {63, 90, 60}, {64, 120, 200}, {70, 80, 130}};
    int round = 0;
    for (const Case& c : cases) {
        const std::string channel = "#sizes" + std::to_string(round++);
        SCOPED_TRACE(channel);
        IniFile ini = session->settings();
        ini.writeInteger(channel, "TopicHeight", c.topic);
        ini.writeInteger(channel, "CommandHeight", c.command);
        ini.writeInteger(channel, "NickListWidth", c.nickList);
        TChanForm& form = session->open(channel);
        EXPECT_EQ(child<QWidget>(form, "TopicWin")->height(), c.topic);
        EXPECT_EQ(child<QWidget>(form, "CmdWindow")->height(), c.command);
        EXPECT_EQ(child<QWidget>(form, "NickListWindow")->width(), c.nickList);
        // Closing is what writes the sizes back, so the reads below see the stored values, not the
        // ones written above.
        form.closeWindow();
        EXPECT_EQ(ini.readInteger(channel, "TopicHeight", -1), c.topic);
        EXPECT_EQ(ini.readInteger(channel, "CommandHeight", -1), c.command);
        EXPECT_EQ(ini.readInteger(channel, "NickListWidth", -1), c.nickList);
    }

    // Dragging the topic splitter far up stops at its minimum, which is then stored.
    TChanForm& form = session->open("#drag");
    QSplitterHandle* handle = child<QSplitter>(form, "topicTextSplitter")->handle(1);
    // The press lands one pixel into the handle and the drag goes 100 px up; from the default 70
    // that would leave a negative height, so the splitter stops the topic at 60.
    const QPoint start(handle->width() / 2, 1);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(handle, start - QPoint(0, 100));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, start - QPoint(0, 100));
    EXPECT_EQ(child<QWidget>(form, "TopicWin")->height(), 60);
    form.closeWindow();
    EXPECT_EQ(session->settings().readInteger("#drag", "TopicHeight", -1), 60);
}

TEST_F(ChanFormPersistenceTest, DraggedPanelSizesAreStored) {
    TChanForm& form = session->open("#c");
    auto* splitter = child<QSplitter>(form, "NickWindowTextWindow");
    QSplitterHandle* handle = splitter->handle(1);
    // The nick list sits right of this handle, so dragging 40 px left widens it from the default
    // 130 to about 170; 2 px of slack is allowed.
    const QPoint start(1, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(handle, start - QPoint(40, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, start - QPoint(40, 0));
    const int dragged = child<QWidget>(form, "NickListWindow")->width();
    EXPECT_NEAR(dragged, 170, 2);
    // Widening the window by 50 must leave the dragged nick-list width as it was.
    form.resize(form.width() + 50, form.height());
    EXPECT_EQ(child<QWidget>(form, "NickListWindow")->width(), dragged);
    form.closeWindow();
    EXPECT_EQ(session->settings().readInteger("#c", "NickListWidth", -1), dragged);
}

TEST_F(ChanFormPersistenceTest, StoredValuesOutOfRangeFallBack) {
    IniFile ini = session->settings();
    ini.writeInteger("#odd", "ColorIndex", 99);
    ini.writeInteger("#odd", "MainFontSize", 0);
    ini.writeString("#odd", "MainFontName", "NanumGothic");
    TChanForm& form = session->open("#odd");
    // A colour index of 99 falls back to the default index 1, and a font size of 0 falls back to
    // 9.
    EXPECT_EQ(child<QComboBox>(form, "ColorBox1")->currentIndex(), 1);
    EXPECT_EQ(form.outputFont().pointSize(), 9);
    // The stored font name is kept even though it differs from the default family.
    EXPECT_EQ(form.outputFont().family(), "NanumGothic");
}

TEST_F(ChanFormPersistenceTest, AutoShowKeepsTheWindowHiddenWhileLinesArrive) {
    session->settings().writeBool("#quiet", "AutoShow", true);
    TChanForm& form = session->open("#quiet");
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.autoShow());
    for (int k = 0; k < 3; ++k)
        session->mainSock.ShowLine("#quiet", "%s line %d\r\n",
                                   "\x03"
                                   "3",
                                   k);
    EXPECT_EQ(form.channel().lines().lineCount(), 3);
    EXPECT_EQ(form.channel().lines().text(2), " line 2");
    form.closeWindow();
    // Closing keeps AutoShow true in the settings, and the hidden window can still be shown
    // afterwards.
    EXPECT_TRUE(session->settings().readBool("#quiet", "AutoShow", false));
    form.showNormal();
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ChanFormPersistenceTest, SectionNamesMatchWithoutRegardToCase) {
    session->settings().writeInteger("#CAPS", "WindowWidth", 500);
    // Written under "#CAPS" and opened as "#caps": the section lookup ignores letter case.
    EXPECT_EQ(session->open("#caps").width(), 500);
}

}  // namespace
}  // namespace quib::test
