/*
 * A one-line command editor that keeps its text within kMaxLength characters and shows IRC
 * attribute bytes as control pictures (U+2400 + code). Text coming in from history or a paste has
 * its codes turned into pictures by withMarks. commandText and the large-paste path turn them back
 * into codes. On every content change, widenMarks gives each picture letter spacing, and
 * paintEvent then paints a letter box over it. Key presses, input-method commits and pastes are
 * each measured against room(); a paste that does not fit is emitted whole as pasteTaken. Tab runs
 * completeNick through NickCompleter, and completionStart_ and completionLength_ track the last
 * completion so that repeated Tabs cycle through the nicks.
 */
#include "ui/channel/CommandLineEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <algorithm>

#include "core/platform/Cp949.h"

namespace quib {

namespace {

bool isReturnKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool holdsLineBreak(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

// One attribute: the byte the protocol uses, the letter drawn over its picture, and the key that
// inserts it together with Ctrl.
struct AttributeMark {
    char16_t code;
    char letter;
    Qt::Key key;  // with Ctrl
};
constexpr AttributeMark kMarks[] = {
    {0x02, 'B', Qt::Key_B}, {0x03, 'K', Qt::Key_K}, {0x0F, 'O', Qt::Key_O},
    {0x16, 'R', Qt::Key_R}, {0x1F, 'U', Qt::Key_U},
};
constexpr char16_t kPictureBase = 0x2400;  // U+2400 + code: the control picture of a code
// Ties the header's kPlainMark to this table: 0x2400 + 0x0F is 0x240F.
static_assert(kPictureBase + 0x0F == CommandLineEdit::kPlainMark);

// Attribute codes in text shown as their marks.
QString withMarks(QString text) {
    // For example, byte 0x02 becomes U+2402, the picture that paintEvent draws as 'B'.
    for (const AttributeMark& mark : kMarks)
        text.replace(QChar(mark.code), QChar(char16_t(kPictureBase + mark.code)));
    return text;
}

// Pasted text keeps its lines; an attribute code in it becomes visible like one typed.
QString normalisedPaste(QString text) {
    // CR LF is replaced first, so that the pair becomes one '\n' rather than two. After that, lone
    // CRs and the Unicode paragraph and line separators are also treated as line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar(0x2029), u'\n');
    text.replace(QChar(0x2028), u'\n');
    return withMarks(std::move(text));
}

}  // namespace

CommandLineEdit::CommandLineEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    // Tab moves the focus unless event() has already consumed it for a completion.
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Framed and hinted as the other fields are, so that it reads as the place to type.
    setFrameShape(QFrame::StyledPanel);
    setPlaceholderText(QStringLiteral("메시지나 /명령을 입력하세요"));
    document()->setDocumentMargin(2);
    // Any change but our own ends a run of Tabs.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!completing_) completer_.reset();
    });
    // contentsChange gives the position and the number of characters added; only those characters
    // are walked.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { widenMarks(position, added); });
}

void CommandLineEdit::widenMarks(int position, int length) {
    // A mark takes the room of its drawn letter, whatever width the font's stand-in glyph has.
    if (widening_ || length <= 0) return;
    widening_ = true;
    const QFontMetrics metrics(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    QTextCursor cursor(document());
    // A change may be reported with the document's closing paragraph mark, which no cursor
    // can select past.
    const int end = std::min(position + length, document()->characterCount() - 1);
    for (int at = position; at < end; ++at) {
        const QChar c = document()->characterAt(at);
        const char letter = markLetter(c);
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        // Text typed right after a mark takes its format: it must not take its room too.
        const qreal spacing =
            letter == 0 ? 0
                        : std::max(0, boldMetrics.horizontalAdvance(QChar(letter)) + 6 -
                                          metrics.horizontalAdvance(c));
        // A character that already has the right spacing is left alone, so formats that are
        // unchanged are not rewritten.
        if (cursor.charFormat().fontLetterSpacing() == spacing) continue;
        QTextCharFormat format;
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(spacing);
        cursor.mergeCharFormat(format);
    }
    widening_ = false;
}

void CommandLineEdit::setNickSource(std::function<std::vector<std::string>()> nicks,
                                    std::function<std::string()> ownNick) {
    nicks_ = std::move(nicks);
    ownNick_ = std::move(ownNick);
}

void CommandLineEdit::rememberSent(const QString& text) {
    history_.add(cp949::fromUnicode(text));
}

void CommandLineEdit::showFromHistory(const std::string& bytes) {
    setPlainText(withMarks(cp949::toUnicode(bytes)));
    moveCursor(QTextCursor::End);
}

bool CommandLineEdit::event(QEvent* event) {
    // Tab completes a nick when there is one to complete; otherwise it moves the focus, so the
    // attribute boxes stay within reach of the keyboard.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Tab is tried; when completeNick returns false, the base class handles Tab
        // and moves the focus.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && completeNick()) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

bool CommandLineEdit::completeNick() {
    if (!nicks_) return false;
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) return false;
    const QString text = toPlainText();
    // A new cycle starts when the completer is idle or the caret is no longer at the end of the
    // last completion.
    if (!completer_.active() || cursor.position() != completionStart_ + completionLength_) {
        int start = cursor.position();
        while (start > 0 && !text.at(start - 1).isSpace()) --start;
        const std::string word =
            cp949::fromUnicode(QStringView(text).mid(start, cursor.position() - start));
        // The completer is told whether the word begins the text. If it finds nothing, Tab falls
        // back to moving the focus.
        if (!completer_.start(word, start == 0, nicks_(), ownNick_ ? ownNick_() : std::string()))
            return false;
        completionStart_ = start;
        completionLength_ = cursor.position() - start;
    }
    const QString completion = cp949::toUnicode(completer_.next());
    // When the replacement would exceed kMaxLength, Tab is consumed and nothing changes. For
    // example, length 505, a word of 3 and a completion of 10 give 512, which is over 510. next()
    // has still advanced the cycle.
    if (length() - completionLength_ + completion.size() > kMaxLength) return true;
    completing_ = true;
    cursor.setPosition(completionStart_);
    cursor.setPosition(completionStart_ + completionLength_, QTextCursor::KeepAnchor);
    cursor.insertText(completion);
    setTextCursor(cursor);
    completing_ = false;
    // The next Tab replaces exactly this completion, measured in characters of the text.
    completionLength_ = int(completion.size());
    return true;
}

int CommandLineEdit::length() const {
    // characterCount includes the document's closing paragraph mark, so one is taken off it.
    return document()->characterCount() - 1;
}

QString CommandLineEdit::commandText() const {
    QString text = toPlainText();
    for (const AttributeMark& mark : kMarks)
        text.replace(QChar(char16_t(kPictureBase + mark.code)), QChar(mark.code));
    return text;
}

void CommandLineEdit::insertPlainMark() {
    insertAttributeMark(0x0F);
}

void CommandLineEdit::insertAttributeMark(char16_t code) {
    QTextCursor cursor = textCursor();
    // The mark goes after the selection; the selected text is not replaced.
    cursor.setPosition(cursor.selectionEnd());
    // At the limit nothing is inserted, but the selection still collapses.
    if (length() < kMaxLength) cursor.insertText(QString(QChar(char16_t(kPictureBase + code))));
    setTextCursor(cursor);
}

char CommandLineEdit::markLetter(QChar c) {
    for (const AttributeMark& mark : kMarks)
        if (c.unicode() == kPictureBase + mark.code) return mark.letter;
    return 0;
}

void CommandLineEdit::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    // Few fonts hold the control pictures (a box would be shown): each mark is drawn over as
    // its letter, inverted, in the place the text gave it.
    QPainter painter(viewport());
    QFont small = font();
    small.setBold(true);
    painter.setFont(small);
    const QTextCursor caret = textCursor();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (int i = 0; i < text.size(); ++i) {
            const char letter = markLetter(text.at(i));
            if (letter == 0) continue;
            QTextCursor at(block);
            at.setPosition(block.position() + i);
            // The caret rectangles before and after the mark give its left edge and the width the
            // text gave it.
            const QRect start = cursorRect(at);
            at.setPosition(block.position() + i + 1);
            const QRect end = cursorRect(at);
            // Every later mark lies lower, so the first one below the viewport ends both loops.
            if (start.top() > viewport()->height()) return;
            const QRect box(start.left() + 1, start.top() + 1,
                            std::max(end.left() - start.left() - 2, 4), start.height() - 2);
            const int position = block.position() + i;
            const bool selected =
                position >= caret.selectionStart() && position < caret.selectionEnd();
            // The box is inverted: text colour with the letter in the base colour, or the
            // highlight colours when the mark is selected.
            painter.fillRect(box, selected ? palette().highlight() : palette().text());
            painter.setPen(selected ? palette().highlightedText().color() : palette().base().color());
            painter.drawText(box, Qt::AlignCenter, QString(QChar(letter)));
        }
    }
}

int CommandLineEdit::room() const {
    const QTextCursor cursor = textCursor();
    // Selected characters count as room, since typing replaces them. For example, length 500 with
    // 3 selected leaves 510 - 500 + 3 = 13.
    return kMaxLength - length() + (cursor.selectionEnd() - cursor.selectionStart());
}

void CommandLineEdit::keyPressEvent(QKeyEvent* event) {
    if (isReturnKey(event->key())) {
        // Keypad and other modifiers are masked off, so the keypad's Enter behaves like Return.
        const Qt::KeyboardModifiers mods =
            event->modifiers() &
            (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (mods == Qt::NoModifier)
            emit enterPressed();
        else if (mods == Qt::ShiftModifier || mods == Qt::ControlModifier)
            emit enterAsTextPressed();
        // Every Return is consumed, including combinations such as Alt+Return that emit nothing,
        // so a key never puts a line break into the text.
        event->accept();
        return;
    }
    const bool plainKey = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Escape is reported but still goes on to the base class.
    if (plainKey && event->key() == Qt::Key_Escape) emit escapePressed();
    if (plainKey && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        // Up hands over the current line in its sent form as CP949 bytes; when no line comes back,
        // the text stays as it is.
        const auto line = event->key() == Qt::Key_Up
                              ? history_.older(cp949::fromUnicode(commandText()))
                              : history_.newer();
        if (line) showFromHistory(*line);
        event->accept();
        return;
    }
    if (plainKey && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        emit pageRequested(event->key() == Qt::Key_PageUp ? -1 : 1);
        event->accept();
        return;
    }
    // Ctrl with a mark's key inserts that mark; any other Ctrl key goes on to the base class.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        for (const AttributeMark& mark : kMarks)
            if (event->key() == mark.key) {
                insertAttributeMark(mark.code);
                event->accept();
                return;
            }
    }
    const QString text = event->text();
    if (holdsLineBreak(text)) {
        event->accept();
        return;
    }
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    // Printable text longer than the room left is dropped whole; keys that bring no printable
    // text, such as the editing keys, pass through.
    if (printable && text.size() > room()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool CommandLineEdit::isLargePaste(const QString& text, int room) {
    if (text.size() > room) return true;
    int lines = 0;
    // Each '\n' starts another line, so a trailing newline counts an empty last line. For example,
    // six lines, or a single line of 1201 characters, make a paste large.
    for (QStringView line : QStringView(text).split(u'\n'))
        if (++lines > kPasteLinesAtOnce || line.size() > kPasteLongLine) return true;
    return false;
}

void CommandLineEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return;
    QString text = normalisedPaste(source->text());
    if (isLargePaste(text, room())) {
        // Nothing of it is cut off, nor of what was typed around it: the window asks about
        // the whole, then sends every line.
        const QTextCursor cursor = textCursor();
        const QString typed = toPlainText();
        // The paste takes the selection's place in what was typed, and the result has its marks
        // turned back into codes, as in commandText.
        QString whole = typed.left(cursor.selectionStart()) + text + typed.mid(cursor.selectionEnd());
        for (const AttributeMark& mark : kMarks)
            whole.replace(QChar(char16_t(kPictureBase + mark.code)), QChar(mark.code));
        emit pasteTaken(whole);
        return;
    }
    // A paste that fits replaces the selection at the cursor.
    if (!text.isEmpty()) textCursor().insertText(text);
    ensureCursorVisible();
}

void CommandLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    QString commit = event->commitString();
    // Line breaks are removed from the commit, and it is cut to the room left.
    commit.remove(u'\r');
    commit.remove(u'\n');
    const int allowed = std::max(0, room());
    // The event is rebuilt only when the commit changed; the preedit text, its attributes and the
    // replacement range are kept.
    if (commit.size() > allowed || commit.size() != event->commitString().size()) {
        commit.truncate(allowed);
        QInputMethodEvent trimmed(event->preeditString(), event->attributes());
        trimmed.setCommitString(commit, event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&trimmed);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

QSize CommandLineEdit::sizeHint() const {
    // One line of the font, plus the document margins on both sides, 4 pixels, and the frame on
    // both sides.
    return QSize(
        200, fontMetrics().height() + 2 * int(document()->documentMargin()) + 4 + 2 * frameWidth());
}

QSize CommandLineEdit::minimumSizeHint() const {
    return QSize(40, fontMetrics().height() + 4 + 2 * frameWidth());
}

}  // namespace quib
