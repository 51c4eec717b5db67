#include "ui/channel/CommandLineEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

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
