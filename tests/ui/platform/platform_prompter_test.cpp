// Message boxes through the real widgets, the recording stand-in, and the font mapping.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/platform/Cp949.h"
#include "support/RecordingPrompter.h"
#include "ui/platform/FontSetup.h"
#include "ui/platform/WidgetPrompter.h"
#include "support/TestApp.h"

using namespace quib;

namespace {

TEST(RecordingPrompterTest, RecordsQuestionsAndAnswersFromTheScript) {
    RecordingPrompter prompter;
    QObject owner;
    prompter.answers = {Answer::No};
    prompter.folders = {QStringLiteral("/tmp/down")};
    EXPECT_EQ(prompter.message(&owner, "sure?", "Quib", Buttons::YesNo), Answer::No);
    EXPECT_EQ(prompter.message(nullptr, "again?", "Quib", Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(prompter.message(nullptr, "done", "-_-"), Answer::Ok);
    ASSERT_EQ(prompter.messages.size(), 3u);
    EXPECT_EQ(prompter.messages[0].text, "sure?");
    EXPECT_EQ(prompter.messages[0].owner, &owner);
    EXPECT_EQ(prompter.messages[2].caption, "-_-");
    EXPECT_EQ(prompter.messages[2].buttons, Buttons::Ok);

    EXPECT_EQ(prompter.chooseFolder(nullptr, "folder"), QStringLiteral("/tmp/down"));
    EXPECT_EQ(prompter.chooseFolder(nullptr, "folder"), std::nullopt);
    EXPECT_EQ(prompter.chooseOpenFile(nullptr, "file"), std::nullopt);
    EXPECT_EQ(prompter.chooserTitles, (std::vector<std::string>{"folder", "folder", "file"}));
    EXPECT_EQ(prompter.chooseFont(nullptr, FontChoice{QStringLiteral("x"), 10}), std::nullopt);
    ASSERT_EQ(prompter.fontInitials.size(), 1u);
    EXPECT_EQ(prompter.fontInitials[0].pointSize, 10);
}

// Answers the next modal message box once it is up; returns what it saw through the pointers.
void answerNextBox(QString* caption, QString* text, Qt::TextFormat* format,
                   QMessageBox::StandardButton press) {
    QTimer::singleShot(0, [=] {
        QMessageBox* box = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
                },
                5000))
            return;
        *caption = box->windowTitle();
        *text = box->text();
        *format = box->textFormat();
        if (press == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(press)->click();
    });
}

TEST(WidgetPrompterTest, MessageBoxShowsKoreanPlainTextAndMapsTheButtons) {
    quib::test::ensureApplication();
    struct Case {
        Buttons buttons;
        QMessageBox::StandardButton press;  // NoButton: Escape
        Answer expected;
    };
    const Case cases[] = {
        {Buttons::Ok, QMessageBox::Ok, Answer::Ok},
        {Buttons::OkCancel, QMessageBox::NoButton, Answer::Cancel},
        {Buttons::YesNo, QMessageBox::Yes, Answer::Yes},
        {Buttons::YesNo, QMessageBox::NoButton, Answer::No},
    };
    WidgetPrompter prompter;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.buttons));
        QString caption, text;
        Qt::TextFormat format = Qt::AutoText;
        answerNextBox(&caption, &text, &format, c.press);
        Answer answer = prompter.message(nullptr, cp949::fromUtf8("<b>접속</b> 실패"),
                                         cp949::fromUtf8("에러"), c.buttons);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(caption, QStringLiteral("에러"));
        EXPECT_EQ(text, QStringLiteral("<b>접속</b> 실패"));
        EXPECT_EQ(format, Qt::PlainText);
    }
}

// The window a box belongs to may be destroyed while the box is open (the server connection
// ends and takes its channel window along): the box goes with it and counts as the negative
// answer, and nothing is freed twice (checked under the sanitizers).
TEST(WidgetPrompterTest, OwnerDestroyedWhileTheBoxIsOpen) {
    test::ensureApplication();
    WidgetPrompter prompter;
    auto* owner = new QWidget;
    QTimer::singleShot(0, owner, [owner] { delete owner; });
    EXPECT_EQ(prompter.message(owner, "x", "y", Buttons::OkCancel), Answer::Cancel);

    auto* fontOwner = new QWidget;
    QTimer::singleShot(0, fontOwner, [fontOwner] { delete fontOwner; });
    EXPECT_FALSE(prompter.chooseFont(fontOwner, FontChoice{"Sans", 10}).has_value());
}

// A box that names no owner still belongs to a window of ours, so that it opens in front of it:
// the window in front, else the main window while it is shown.
TEST(WidgetPrompterTest, ABoxWithoutAnOwnerBelongsToTheWindowInFront) {
    test::ensureApplication();
    WidgetPrompter prompter;
    QWidget mainWindow;
    prompter.setDefaultOwner(&mainWindow);
    EXPECT_EQ(prompter.ownerFor(nullptr), nullptr) << "no window of ours shown";

    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    QWidget settings;
    settings.show();
    settings.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
    QWidget named;
    EXPECT_EQ(prompter.ownerFor(&named), &named);
    EXPECT_EQ(prompter.ownerFor(nullptr), &settings);

    prompter.notify(nullptr, "x", "y", {});
    const QList<QMessageBox*> boxes = settings.findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front()->isVisible());
    EXPECT_TRUE(boxes.front()->isWindow());
    boxes.front()->close();

    // In front or not, the shown main window takes what nothing else in front does.
    settings.hide();
    EXPECT_EQ(prompter.ownerFor(nullptr), &mainWindow);
}

TEST(FontSetupTest, WindowsFontNamesReachInstalledKoreanFonts) {
    quib::test::ensureApplication();
    installFontSubstitutions();
    const QStringList families = QFontDatabase::families();
    if (!families.contains(QStringLiteral("NanumGothic")))
        GTEST_SKIP() << "the Nanum fonts are not installed";
    for (const QString& name :
         {QStringLiteral("굴림"), QStringLiteral("굴림체"), QStringLiteral("MS Sans Serif")}) {
        SCOPED_TRACE(name.toStdString());
        const QStringList substitutes = QFont::substitutes(name);
        ASSERT_FALSE(substitutes.isEmpty());
        // Qt keeps substitutes in lower case.
        EXPECT_TRUE(families.contains(substitutes.first(), Qt::CaseInsensitive));
        EXPECT_TRUE(QFontInfo(QFont(name)).family().startsWith(QStringLiteral("Nanum")));
    }
    EXPECT_EQ(QFont::substitutes(QStringLiteral("굴림체")).first().toLower(),
              QStringLiteral("nanumgothiccoding"));
}

}  // namespace
