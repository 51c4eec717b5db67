// What the command line sends and echoes.
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>

#include "chanform_fixture.h"
#include "core/platform/Cp949.h"
#include "support/SentLines.h"
#include "ui/channel/CommandLineEdit.h"
#include "ui/channel/OutputView.h"
#include "ui/platform/PreeditCommit.h"

namespace quib::test {
namespace {

// Each test gets a fresh "#c" window from the session. The members initialise in declaration
// order, so `form` must stay above `line` and `shownBefore`, which both read it. `shownBefore`
// counts the lines the window already held when it opened, so `linesShown` measures only what the
// test itself caused.
class ChanFormCommandLineTest : public ChanFormTest {
protected:
    TChanForm& form = session->open("#c");
    CommandLineEdit* line = child<CommandLineEdit>(form, "CommandLine");
    int64_t shownBefore = form.channel().lines().lineCount();

    // For example, with 3 lines at the start and 5 now, this gives 2.
    int64_t linesShown() const { return form.channel().lines().lineCount() - shownBefore; }
    QString lastShown() const {
        // This needs at least one line in the store, since on an empty store the index would be
        // -1.
        return form.channel().lines().text(form.channel().lines().lineCount() - 1);
    }
};

TEST_F(ChanFormCommandLineTest, EnterKeysByModifier) {
    struct Case {
        QString typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::string sent;
    };
    // A plain Return or keypad Enter sends the line, and a slash line goes out as a command. Shift
    // or Ctrl sends the slash line as literal text. Alt and Ctrl+Shift send nothing, and an empty
    // line sends nothing.
    const Case cases[] = {
        {"hello", Qt::Key_Return, Qt::NoModifier, "PRIVMSG #c :hello\r\n"},
        {"hello", Qt::Key_Enter, Qt::KeypadModifier, "PRIVMSG #c :hello\r\n"},
        {"/JOIN #x", Qt::Key_Return, Qt::NoModifier, "JOIN #x\r\n"},
        {"/JOIN #x", Qt::Key_Return, Qt::ShiftModifier, "PRIVMSG #c :/JOIN #x\r\n"},
        {"/JOIN #x", Qt::Key_Return, Qt::ControlModifier, "PRIVMSG #c :/JOIN #x\r\n"},
        {"hello", Qt::Key_Return, Qt::AltModifier, ""},
        {"hello", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, ""},
        {"", Qt::Key_Return, Qt::NoModifier, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " modifiers " + std::to_string(int(c.modifiers)));
        line->clear();
        QTest::keyClicks(line, c.typed);
        // The mark is taken after typing, so only what the Enter key caused is compared.
        const size_t mark = session->mark();
        const int64_t shown = form.channel().lines().lineCount();
        QTest::keyClick(line, c.key, c.modifiers);
        EXPECT_EQ(session->sentSince(mark), c.sent);
        // `rfind(..., 0) == 0` is a prefix test. Only messages are echoed into the pane; a raw
        // command such as JOIN adds no line.
        const bool echoed = c.sent.rfind("PRIVMSG", 0) == 0;
        EXPECT_EQ(form.channel().lines().lineCount() - shown, echoed ? 1 : 0);
        if (echoed) {
            EXPECT_EQ(lastShown(), "<me> " + c.typed);
        }
        // Whatever was sent is gone; a key that did nothing leaves the text, without a break.
        EXPECT_EQ(line->toPlainText(), c.sent.empty() ? c.typed : QString());
    }
}

TEST_F(ChanFormCommandLineTest, PastedLinesGoOutOneByOneAsMessages) {
    // The clipboard's CRLF breaks become single newlines in the edit, as the next check shows.
    QGuiApplication::clipboard()->setText(QStringLiteral("one\r\n\r\n/two"));
    line->paste();
    EXPECT_EQ(line->toPlainText(), "one\n\n/two");
    const size_t mark = session->mark();
    QTest::keyClick(line, Qt::Key_Return);
    // The empty middle line is skipped, and "/two" goes out as a message rather than a command,
    // because pasted lines are always messages.
    EXPECT_EQ(session->sentSince(mark), "PRIVMSG #c :one\r\nPRIVMSG #c :/two\r\n");
    EXPECT_EQ(linesShown(), 2);
    EXPECT_EQ(lastShown(), "<me> /two");
    EXPECT_TRUE(line->toPlainText().isEmpty());
}

TEST_F(ChanFormCommandLineTest, AttributePrefixGoesOutAndIsRenderedInTheEcho) {
    child<QCheckBox>(form, "Bold")->setChecked(true);
    child<QCheckBox>(form, "Color")->setChecked(true);
    child<QComboBox>(form, "ColorBox1")->setCurrentIndex(4);
    QTest::keyClicks(line, "hi");
    const size_t mark = session->mark();
    QTest::keyClick(line, Qt::Key_Return);
    // The literal is split after `\x03` so the hex escape stops there instead of swallowing the
    // colour digit "4".
    EXPECT_EQ(session->sentSince(mark),
              "PRIVMSG #c :\x02\x03"
              "4hi\r\n");

    // The echo shows no codes, only their effect. In "<me> hi" the nick starts at 0 and "hi" spans
    // columns 5 and 6.
    const LineStore& store = form.channel().lines();
    const int64_t last = store.lineCount() - 1;
    ASSERT_EQ(store.text(last), "<me> hi");
    bool nickBold = false, textStyled = false;
    for (const TextRun& run : store.runs(last)) {
        if (run.start == 0 && run.bold) nickBold = true;
        // A run from 5 of length 2 ends at 7, so it covers "hi". That run must be bold and in
        // colour 4, the index chosen in the box.
        if (run.start <= 5 && run.start + run.length >= 7)
            textStyled = run.bold && run.foreground == kIrcColours[4];
    }
    EXPECT_TRUE(nickBold);
    EXPECT_TRUE(textStyled);
}

TEST_F(ChanFormCommandLineTest, PrefixOrderIsBoldUnderlineColourReverse) {
    // The boxes are checked in reverse order to show that the prefix order comes from the code,
    // not from the order of checking.
    for (const char* name : {"Reverse", "Color", "Underline", "Bold"})
        child<QCheckBox>(form, name)->setChecked(true);
    child<QComboBox>(form, "ColorBox1")->setCurrentIndex(12);
    // The result is Bold, Underline, Colour with its number 12, then Reverse. The literal is split
    // so "12" is not read as part of the `\x03` escape.
    EXPECT_EQ(form.attributePrefix(),
              "\x02\x1F\x03"
              "12\x16");
}

TEST_F(ChanFormCommandLineTest, EchoUsesTheNicknameInForce) {
    // The echo takes the current own nick from the connection, not a nick fixed when the window
    // opened.
    session->mainSock.setOwnNick("neo");
    QTest::keyClicks(line, "x");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(lastShown(), "<neo> x");
}

TEST_F(ChanFormCommandLineTest, StyleResetUnchecksAndSendsPlainByte) {
    for (const char* name : {"Bold", "Underline", "Color", "Reverse"})
        child<QCheckBox>(form, name)->setChecked(true);
    QTest::keyClicks(line, "ab");
    QTextCursor cursor = line->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);  // "a" selected: the mark goes after it
    line->setTextCursor(cursor);
    // `Button2` unchecks all four boxes and inserts the plain mark after the selection, giving
    // "a", mark, "b".
    child<QPushButton>(form, "Button2")->click();
    for (const char* name : {"Bold", "Underline", "Color", "Reverse"})
        EXPECT_FALSE(child<QCheckBox>(form, name)->isChecked()) << name;
    // Three characters: the mark takes one place in the edit.
    EXPECT_EQ(line->toPlainText().size(), 3);
    const size_t mark = session->mark();
    QTest::keyClick(line, Qt::Key_Return);
    // No prefix comes before "a", because the boxes were already unchecked when Enter was pressed.
    EXPECT_EQ(session->sentSince(mark),
              "PRIVMSG #c :a\x0F"
              "b\r\n");
}

// Ctrl+B, Ctrl+K, Ctrl+O, Ctrl+R and Ctrl+U put their codes where the caret is, shown as
// marks drawn as inverted letters (no font holds the characters that stand for them); they go
// out as the bytes, come back from the history and from a paste as marks.
TEST_F(ChanFormCommandLineTest, CtrlKeysInsertAttributeCodesShownAsReadableMarks) {
    // The window must be shown for the viewport grab below to hold real pixels.
    form.show();
    QTest::keyClick(line, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(line, "b");
    QTest::keyClick(line, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClicks(line, "4,1c");
    QTest::keyClick(line, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClicks(line, "d");
    QTest::keyClick(line, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClicks(line, "e");
    // In order these are Ctrl+B, then Ctrl+K followed by the typed "4,1", Ctrl+R, Ctrl+U and
    // Ctrl+O. `commandText` gives the codes, while the edit itself holds printable marks.
    const QString expected = QStringLiteral("\x02" "b\x03" "4,1c\x16\x1f" "d\x0f" "e");
    EXPECT_EQ(line->commandText(), expected);
    for (QChar c : line->toPlainText())
        EXPECT_TRUE(c.isPrint()) << "a raw control character in the edit: " << int(c.unicode());

    // Each mark is drawn as a filled box with its letter: mostly the text colour, where a
    // missing glyph would be a thin outline on the background.
    QApplication::processEvents();
    const QImage shot = line->viewport()->grab().toImage();
    const QString shown = line->toPlainText();
    for (int i = 0; i < shown.size(); ++i) {
        // `markLetter` returns 0 for ordinary characters, which are skipped.
        if (CommandLineEdit::markLetter(shown.at(i)) == 0) continue;
        QTextCursor at(line->document());
        at.setPosition(i);
        const QRect start = line->cursorRect(at);
        at.setPosition(i + 1);
        const QRect end = line->cursorRect(at);
        // The box is the mark's cell inset by a pixel or two on each side and clipped to the
        // image, so caret edges and neighbouring glyphs stay out of the count.
        const QRect box = QRect(QPoint(start.left() + 1, start.top() + 1),
                                QPoint(end.left() - 2, start.bottom() - 1))
                              .intersected(shot.rect());
        ASSERT_FALSE(box.isEmpty()) << i;
        // Room for a letter, not the sliver of a missing glyph; the text after it keeps its
        // own width.
        EXPECT_GE(box.width(), line->fontMetrics().horizontalAdvance(u'M')) << i;
        // `charFormat` at position i+2 gives the format of character i+1, the ordinary character
        // right after the mark. It must carry no extra letter spacing.
        if (i + 1 < shown.size() && CommandLineEdit::markLetter(shown.at(i + 1)) == 0) {
            at.setPosition(i + 2);
            EXPECT_EQ(at.charFormat().fontLetterSpacing(), 0) << "after the mark at " << i;
        }
        int dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (QColor(shot.pixel(x, y)) == line->palette().text().color()) ++dark;
        // More than half of the box must be in the text colour for it to count as a filled box.
        EXPECT_GT(dark * 2, box.width() * box.height()) << "mark at " << i;
    }

    const size_t mark = session->mark();
    QTest::keyClick(line, Qt::Key_Return);
    // The marks go out as the raw bytes, after the fixed "PRIVMSG #c :" head.
    EXPECT_EQ(session->sentSince(mark), "PRIVMSG #c :\x02" "b\x03" "4,1c\x16\x1f" "d\x0f" "e\r\n");
    // Up recalls the sent line with its codes intact, not as plain letters.
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(line->commandText(), expected);
    line->clear();
    // Pasted raw codes become marks: four places in the edit, and the same codes back from
    // `commandText`.
    QGuiApplication::clipboard()->setText(QStringLiteral("\x02x\x1fy"));
    line->paste();
    EXPECT_EQ(line->toPlainText().size(), 4);
    EXPECT_EQ(line->commandText(), QStringLiteral("\x02x\x1fy"));
}

TEST_F(ChanFormCommandLineTest, HoldsAtMost510Characters) {
    // Typing stops at `kMaxLength`; the extra syllables are dropped.
    typeText(line, QString(600, u'가'));
    EXPECT_EQ(line->length(), CommandLineEdit::kMaxLength);
    line->clear();
    // A paste that does not fit loses nothing: the whole line, paste included, is asked about
    // and sent.
    QTest::keyClicks(line, QString(500, u'a'));
    // Home puts the caret first, so the 30 pasted b's land before the 500 a's. The 530 characters
    // exceed the limit, which raises the one question counted below.
    QTest::keyClick(line, Qt::Key_Home);
    QGuiApplication::clipboard()->setText(QString(30, u'b'));
    const size_t mark = session->mark();
    line->paste();
    EXPECT_EQ(session->prompter.messages.size(), 1u);
    EXPECT_TRUE(line->toPlainText().isEmpty());
    std::string sent;
    // `substr(12)` strips the 12 characters of "PRIVMSG #c :". Joined, the pieces must give the
    // whole line in edit order.
    for (const std::string& piece : sentLines(session->sentSince(mark))) sent += piece.substr(12);
    EXPECT_EQ(sent, std::string(30, 'b') + std::string(500, 'a'));
}

TEST_F(ChanFormCommandLineTest, TypedTextIsSentAsCp949) {
    typeText(line, QStringLiteral("똠뷁"));
    const size_t mark = session->mark();
    QTest::keyClick(line, Qt::Key_Return);
    // Each syllable becomes two bytes on the wire, four in all.
    EXPECT_EQ(session->sentSince(mark), "PRIVMSG #c :\x8C\x63\x94\xEE\r\n");
}

TEST_F(ChanFormCommandLineTest, ClientCommandsActHereAndOtherSlashLinesGoOutRaw) {
    struct Case {
        QString typed;
        std::string sent;
        QString shown;  // the last line of the pane afterwards
    };
    // "/me" becomes a CTCP ACTION wrapped in `\x01`. "/msg" goes to bob with its own echo form.
    // "/WHOIS" is not a client command and goes out raw without an echo, so the pane still ends
    // with the /msg line. A bare "/me" only shows its usage line.
    const Case cases[] = {
        {"/me waves",
         "PRIVMSG #c :\x01"
         "ACTION waves\x01\r\n",
         "* me waves"},
        {"/msg bob hi there", "PRIVMSG bob :hi there\r\n", "-> *bob* hi there"},
        {"/WHOIS bob", "WHOIS bob\r\n", "-> *bob* hi there"},
        {"/me", "", QStringLiteral("*** 사용법: /me 할말")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeText(line, c.typed);
        const size_t mark = session->mark();
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(session->sentSince(mark), c.sent);
        EXPECT_EQ(lastShown(), c.shown);
        EXPECT_TRUE(line->toPlainText().isEmpty());
    }
    // Sent with Ctrl+Enter a command is text like any other.
    typeText(line, "/me waves");
    size_t mark = session->mark();
    // Ctrl+Enter skips command handling, even for a client command.
    QTest::keyClick(line, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(session->sentSince(mark), "PRIVMSG #c :/me waves\r\n");

    typeText(line, "/clear");
    mark = session->mark();
    // "/clear" sends nothing and empties the window's line store.
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(session->sentSince(mark), "");
    EXPECT_EQ(form.channel().lines().lineCount(), 0);
    // A line shown after the clear becomes the store's only line.
    session->mainSock.ShowLine("#c", "%s\r\n", "after");
    EXPECT_EQ(form.channel().lines().lineCount(), 1);
    EXPECT_EQ(lastShown(), "after");
}

TEST_F(ChanFormCommandLineTest, TabCompletesNicksFromTheMemberList) {
    // Names are stored with their rank sign and in CP949, as the members list holds them;
    // completion matches without the sign.
    form.channel().members().add("@Alice", Rank::Op);
    form.channel().members().add("+alan", Rank::Voice);
    form.channel().members().add(cp949::fromUtf8("철수"), Rank::Plain);
    form.channel().members().add("me", Rank::Plain);
    // The window must be active for the focus checks at the end to mean anything.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    line->setFocus();
    typeText(line, "al");
    QTest::keyClick(line, Qt::Key_Tab);
    // At the start of the line a completed nick gets ": ".
    EXPECT_EQ(line->toPlainText(), "alan: ");
    QTest::keyClick(line, Qt::Key_Tab);
    // Each further Tab cycles through the other matches, ignoring case, and wraps back to the
    // first.
    EXPECT_EQ(line->toPlainText(), "Alice: ");
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_EQ(line->toPlainText(), "alan: ");
    typeText(line, QStringLiteral("hi 철"));
    // Typing ends the cycle. Mid-line, only the word before the caret is completed, and it gets a
    // plain space.
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_EQ(line->toPlainText(), QStringLiteral("alan: hi 철수 "));
    EXPECT_TRUE(line->hasFocus());
    // Nothing to complete: Tab moves on to the next control, as it always did.
    typeText(line, "zz");
    // With no match, Tab is not taken by the edit and focus leaves it.
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_EQ(line->toPlainText(), QStringLiteral("alan: hi 철수 zz"));
    EXPECT_FALSE(line->hasFocus());
}

TEST_F(ChanFormCommandLineTest, UpAndDownWalkTheSentLines) {
    for (const char* text : {"first", "/JOIN #x", "third"}) {
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    }
    QTest::keyClicks(line, "draft");
    // Up goes from newest to oldest. The fourth Up stays on the oldest entry, and the typed draft
    // is not part of the list.
    const QString expected[] = {"third", "/JOIN #x", "first", "first"};
    for (const QString& text : expected) {
        QTest::keyClick(line, Qt::Key_Up);
        EXPECT_EQ(line->toPlainText(), text);
    }
    QTest::keyClick(line, Qt::Key_Down);
    EXPECT_EQ(line->toPlainText(), "/JOIN #x");
    // A line taken from the history goes out like a typed one.
    const size_t mark = session->mark();
    QTest::keyClick(line, Qt::Key_Return);
    // A recalled slash line is still a command, so JOIN goes out raw.
    EXPECT_EQ(session->sentSince(mark), "JOIN #x\r\n");
    // Sending puts the line at the newest end, and Down from there gives an empty edit.
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(line->toPlainText(), "/JOIN #x");
    QTest::keyClick(line, Qt::Key_Down);
    EXPECT_EQ(line->toPlainText(), "");
}

TEST_F(ChanFormCommandLineTest, PageUpAndPageDownScrollThePane) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // `lastLineInView` counts from the store's start, hence the added `shownBefore`.
    for (int i = 0; i < 200; ++i) session->mainSock.ShowLine("#c", "line %d\r\n", i);
    auto* pane = child<OutputView>(form, "IRCScreen");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->lastLineInView() == 199 + shownBefore; }));
    // The command line passes PageUp and PageDown to the pane and keeps its own text.
    QTest::keyClick(line, Qt::Key_PageUp);
    QTest::keyClick(line, Qt::Key_PageUp);
    EXPECT_FALSE(pane->isAtEnd());
    const int64_t scrolledTo = pane->lastLineInView();
    EXPECT_LT(scrolledTo, 199 + shownBefore);
    QTest::keyClick(line, Qt::Key_PageDown);
    EXPECT_GT(pane->lastLineInView(), scrolledTo);
    // Three further pages are enough to reach the end from here.
    for (int i = 0; i < 3; ++i) QTest::keyClick(line, Qt::Key_PageDown);
    EXPECT_TRUE(pane->isAtEnd());
    EXPECT_TRUE(line->toPlainText().isEmpty());
}

// Korean is two bytes a character on the wire: 300 syllables do not fit one relayed line.
TEST_F(ChanFormCommandLineTest, LongMessagesAreSplitSoEveryRelayedLineFits) {
    // These are 300 syllables in 50 six-syllable words: a space goes before every sixth from i =
    // 6, and the syllables cycle through 50 consecutive code points.
    QString words;
    for (int i = 0; i < 300; ++i) {
        if (i > 0 && i % 6 == 0) words += u' ';
        words += QChar(u'가' + i % 50);
    }
    const QString unbroken(300, u'한');
    struct Case {
        const char* what;
        bool paste;
        QString text;
        std::string prefix;
    };
    const Case cases[] = {
        {"typed words, bold", false, words, "\x02"},
        {"pasted words", true, words.left(150) + u'\n' + words, ""},
        {"one unbroken word", false, unbroken, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        child<QCheckBox>(form, "Bold")->setChecked(!c.prefix.empty());
        line->clear();
        if (c.paste) {
            QGuiApplication::clipboard()->setText(c.text);
            line->paste();
        } else {
            typeText(line, c.text);
        }
        const size_t mark = session->mark();
        const int64_t shown = form.channel().lines().lineCount();
        QTest::keyClick(line, Qt::Key_Return);
        const auto lines = sentLines(session->sentSince(mark));
        // Every case needs more than one wire line, and the paste more than two, since its two
        // lines are each long.
        ASSERT_GT(lines.size(), c.paste ? 2u : 1u);
        EXPECT_EQ(form.channel().lines().lineCount() - shown, int64_t(lines.size()));
        QStringList pieces;
        const std::string head = "PRIVMSG #c :" + c.prefix;
        for (size_t i = 0; i < lines.size(); ++i) {
            // `relayedLength` measures the line as the server would relay it with the sender's
            // prefix, which must stay within 512.
            EXPECT_LE(relayedLength("me", lines[i]), 512u) << i;
            ASSERT_EQ(lines[i].rfind(head, 0), 0u) << lines[i];
            pieces << cp949::toUnicode(std::string_view(lines[i]).substr(head.size()));
            // No replacement character means no cut fell between the two bytes of a syllable.
            EXPECT_FALSE(pieces.back().contains(QChar::ReplacementCharacter));
            EXPECT_EQ(form.channel().lines().text(shown + int64_t(i)), "<me> " + pieces.back());
        }
        // Cut at spaces the words arrive whole; an unbroken word is cut between characters.
        const QString joiner = c.text.contains(u' ') ? QStringLiteral(" ") : QString();
        // Where the text has spaces, each cut takes exactly one space, so joining with a space
        // restores the text, with the paste's break counting as a space.
        EXPECT_EQ(pieces.join(joiner), QString(c.text).replace(u'\n', u' '));
    }
}

// A paste never loses text: thirty lines, or one line of 1,499 characters, are not cut to what
// typing allows but asked about, then sent whole, each line split for the wire as typed lines
// are; "취소" sends nothing; the command line is empty afterwards.
TEST_F(ChanFormCommandLineTest, LargePastesAskFirstAndGoOutWhole) {
    QString thirty;
    // Thirty lines, "줄 1" to "줄 30", each ending in a newline.
    for (int i = 1; i <= 30; ++i) thirty += QStringLiteral("줄 %1\n").arg(i);
    QString long1499;
    // The letters cycle a to z, with a space at every tenth place; these spaces are where cuts may
    // fall.
    for (int i = 0; i < 1499; ++i) long1499 += (i % 10 == 9) ? QChar(u' ') : QChar(u'a' + i % 26);
    struct Case {
        const char* what;
        QString pasted;
        Answer answer;
        QString expectedJoined;  // the pieces joined; empty: nothing sent
        const char* asked;       // a part of the question
    };
    const Case cases[] = {
        {"thirty lines, sent", thirty, Answer::Ok, QString(thirty).replace(u'\n', u'|'), "30줄"},
        {"thirty lines, cancelled", thirty, Answer::Cancel, {}, "30줄"},
        {"one long line", long1499, Answer::Ok, long1499, "1줄"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        line->clear();
        session->prompter.messages.clear();
        // The prompter gives this answer to the one question the paste raises.
        session->prompter.answers = {c.answer};
        const size_t mark = session->mark();
        QGuiApplication::clipboard()->setText(c.pasted);
        line->paste();
        ASSERT_EQ(session->prompter.messages.size(), 1u);
        const auto& asked = session->prompter.messages.front();
        EXPECT_EQ(asked.buttons, Buttons::SendCancel);
        // The question belongs to this channel window.
        EXPECT_EQ(asked.owner, &form);
        // The question text is CP949 and names the line count: 30 for the first two cases, 1 for
        // the long single line.
        EXPECT_NE(cp949::toUnicode(asked.text).indexOf(QString::fromUtf8(c.asked)), -1)
            << cp949::toUnicode(asked.text).toStdString();
        EXPECT_TRUE(line->toPlainText().isEmpty());
        const auto lines = sentLines(session->sentSince(mark));
        // The cancelled case expects nothing at all on the wire.
        if (c.expectedJoined.isEmpty()) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        QStringList pieces;
        for (const std::string& sent : lines) {
            ASSERT_EQ(sent.rfind("PRIVMSG #c :", 0), 0u) << sent;
            EXPECT_LE(relayedLength("me", sent), 512u);
            pieces << cp949::toUnicode(std::string_view(sent).substr(12));
        }
        if (c.pasted.contains(u'\n')) {
            EXPECT_EQ(pieces.size(), 30);
            // One piece per pasted line. The trailing '|' stands for the last newline, which makes
            // no empty line.
            EXPECT_EQ(pieces.join(u'|') + u'|', c.expectedJoined);
        } else {
            EXPECT_GE(pieces.size(), 3);  // cut at spaces: each cut takes one space
            EXPECT_EQ(pieces.join(u' '), c.expectedJoined);
        }
    }
}

// Enter while the input method still composes a syllable sends the line with it, once, in the
// command line and in a plain line edit alike; no syllable is left behind for the next line.
TEST_F(ChanFormCommandLineTest, EnterWhileComposingSendsTheSyllableOnce) {
    // The filter is installed on the whole application, so the plain QLineEdit below gets the same
    // handling as the command line.
    PreeditCommit::install(*QCoreApplication::instance());
    const auto compose = [](QWidget* field, const QString& syllable) {
        // This is a preedit string with no commit: the syllable is still being composed when Enter
        // arrives.
        QInputMethodEvent preedit(syllable, {});
        QCoreApplication::sendEvent(field, &preedit);
    };
    line->setFocus();
    typeText(line, QStringLiteral("안녕"));
    compose(line, QStringLiteral("하"));
    const size_t mark = session->mark();
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(session->sentSince(mark), cp949::fromUtf8("PRIVMSG #c :안녕하\r\n"));
    EXPECT_TRUE(line->toPlainText().isEmpty());
    typeText(line, QStringLiteral("세요"));
    const size_t second = session->mark();
    QTest::keyClick(line, Qt::Key_Return);
    // The next line starts clean: no copy of the composed syllable is carried over.
    EXPECT_EQ(session->sentSince(second), cp949::fromUtf8("PRIVMSG #c :세요\r\n"));

    QLineEdit edit;  // as in the join, nick, topic and find fields
    QStringList entered;
    QObject::connect(&edit, &QLineEdit::returnPressed, [&] { entered << edit.text(); });
    edit.show();
    edit.setFocus();
    typeText(&edit, QStringLiteral("#한국"));
    compose(&edit, QStringLiteral("어"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(entered, QStringList{QStringLiteral("#한국어")});
}

// Esc in the command line gives up what the pace still keeps back, and the window says so:
// eight typed lines, five go at once, three are dropped.
TEST_F(ChanFormCommandLineTest, EscapeGivesUpTheLinesStillWaiting) {
    // At a two-second pace the first five lines go at once and the rest wait in the connection's
    // queue.
    session->mainSock.setSendInterval(std::chrono::seconds(2));
    const size_t mark = session->mark();
    for (int i = 1; i <= 8; ++i) {
        typeText(line, QStringLiteral("line %1").arg(i));
        QTest::keyClick(line, Qt::Key_Return);
    }
    EXPECT_EQ(sentLines(session->sentSince(mark)).size(), 5u);
    EXPECT_EQ(session->mainSock.linesWaiting(), 3u);
    QTest::keyClick(line, Qt::Key_Escape);
    // Esc empties the queue, and the window states the number of lines dropped.
    EXPECT_EQ(session->mainSock.linesWaiting(), 0u);
    EXPECT_NE(lastShown().indexOf(QStringLiteral("3줄을 버렸습니다")), -1)
        << lastShown().toStdString();
    QTest::keyClick(line, Qt::Key_Escape);  // nothing left: nothing said
    EXPECT_NE(lastShown().indexOf(QStringLiteral("3줄을 버렸습니다")), -1);
    // Nothing more was sent after the lines were dropped.
    EXPECT_EQ(sentLines(session->sentSince(mark)).size(), 5u);
}

}  // namespace
}  // namespace quib::test
