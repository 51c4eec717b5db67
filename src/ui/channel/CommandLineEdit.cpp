#include "ui/channel/CommandLineEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

#include "core/platform/Cp949.h"

namespace quib {

namespace {

bool isReturnKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool holdsLineBreak(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

// Pasted text keeps its lines; a 0x0F in it becomes visible like one inserted by the reset.
QString normalisedPaste(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar(0x2029), u'\n');
    text.replace(QChar(0x2028), u'\n');
    text.replace(QChar(0x0F), QChar(CommandLineEdit::kPlainMark));
    return text;
}

}  // namespace

CommandLineEdit::CommandLineEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(2);
    // Any change but our own ends a run of Tabs.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!completing_) completer_.reset();
    });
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
    QString text = cp949::toUnicode(bytes);
    text.replace(QChar(0x0F), QChar(kPlainMark));
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

bool CommandLineEdit::event(QEvent* event) {
    // Tab completes a nick when there is one to complete; otherwise it moves the focus, so the
    // attribute boxes stay within reach of the keyboard.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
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
    if (!completer_.active() || cursor.position() != completionStart_ + completionLength_) {
        int start = cursor.position();
        while (start > 0 && !text.at(start - 1).isSpace()) --start;
        const std::string word =
            cp949::fromUnicode(QStringView(text).mid(start, cursor.position() - start));
        if (!completer_.start(word, start == 0, nicks_(), ownNick_ ? ownNick_() : std::string()))
            return false;
        completionStart_ = start;
        completionLength_ = cursor.position() - start;
    }
    const QString completion = cp949::toUnicode(completer_.next());
    if (length() - completionLength_ + completion.size() > kMaxLength) return true;
    completing_ = true;
    cursor.setPosition(completionStart_);
    cursor.setPosition(completionStart_ + completionLength_, QTextCursor::KeepAnchor);
    cursor.insertText(completion);
    setTextCursor(cursor);
    completing_ = false;
    completionLength_ = int(completion.size());
    return true;
}

int CommandLineEdit::length() const {
    return document()->characterCount() - 1;
}

QString CommandLineEdit::commandText() const {
    QString text = toPlainText();
    text.replace(QChar(kPlainMark), QChar(0x0F));
    return text;
}

void CommandLineEdit::insertPlainMark() {
    QTextCursor cursor = textCursor();
    cursor.setPosition(cursor.selectionEnd());
    if (length() < kMaxLength) cursor.insertText(QString(QChar(kPlainMark)));
    setTextCursor(cursor);
}

int CommandLineEdit::room() const {
    const QTextCursor cursor = textCursor();
    return kMaxLength - length() + (cursor.selectionEnd() - cursor.selectionStart());
}

void CommandLineEdit::keyPressEvent(QKeyEvent* event) {
    if (isReturnKey(event->key())) {
        const Qt::KeyboardModifiers mods =
            event->modifiers() &
            (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (mods == Qt::NoModifier)
            emit enterPressed();
        else if (mods == Qt::ShiftModifier || mods == Qt::ControlModifier)
            emit enterAsTextPressed();
        event->accept();
        return;
    }
    const bool plainKey = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plainKey && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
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
    const QString text = event->text();
    if (holdsLineBreak(text)) {
        event->accept();
        return;
    }
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    if (printable && text.size() > room()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CommandLineEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return;
    QString text = normalisedPaste(source->text());
    text.truncate(std::max(0, room()));
    if (!text.isEmpty()) textCursor().insertText(text);
    ensureCursorVisible();
}

void CommandLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    QString commit = event->commitString();
    commit.remove(u'\r');
    commit.remove(u'\n');
    const int allowed = std::max(0, room());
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
    return QSize(200, fontMetrics().height() + 2 * int(document()->documentMargin()) + 4);
}

QSize CommandLineEdit::minimumSizeHint() const {
    return QSize(40, fontMetrics().height() + 4);
}

}  // namespace quib
