#pragma once
// The command line of a channel window: one line, no wrapping, at most 510 characters.  Return
// never enters the text; pasted text may still hold several lines, which the window sends one
// by one.  Attribute codes (Ctrl+B bold, Ctrl+K colour, Ctrl+O plain, Ctrl+R reverse, Ctrl+U
// underline, and the style reset) are kept in the text as the control picture of their byte
// (U+2400 + code), drawn as a small inverted letter whatever the font holds, and leave as the
// byte itself.
#include <QPlainTextEdit>
#include <functional>
#include <string>
#include <vector>

#include "core/channel/InputHistory.h"
#include "core/channel/NickCompleter.h"

namespace quib {

class CommandLineEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // Characters: a protocol line is 512 bytes with its CR LF.
    static constexpr int kMaxLength = 510;
    // What the user sees where a 0x0F (plain) sits in the text.
    static constexpr char16_t kPlainMark = u'\u240F';

    explicit CommandLineEdit(QWidget* parent = nullptr);

    // Characters held, a line break counting as one.
    int length() const;
    // The text as it is to be sent: lines separated by '\n', plain marks as U+000F.
    QString commandText() const;
    // Collapses any selection to its end and inserts one plain mark at the caret.
    void insertPlainMark();
    // The same for any attribute code: 0x02, 0x03, 0x0F, 0x16 or 0x1F.
    void insertAttributeMark(char16_t code);
    // The letter a mark is drawn with ('B', 'K', 'O', 'R', 'U'), or 0 for any other character.
    static char markLetter(QChar c);

    // Where Tab finds nicks (CP949 bytes) and which one is ours; without it Tab only moves the
    // focus.
    void setNickSource(std::function<std::vector<std::string>()> nicks,
                       std::function<std::string()> ownNick);
    // A line as it was sent, for Up and Down.
    void rememberSent(const QString& text);

    // A paste that does not fit what typing allows: more than kPasteLinesAtOnce lines, a line
    // longer than kPasteLongLine characters, or more than the room left.  It is not put into
    // the line but handed on whole (pasteTaken) for the window to ask about.
    static constexpr int kPasteLinesAtOnce = 5;
    static constexpr int kPasteLongLine = 3 * 400;
    static bool isLargePaste(const QString& normalisedText, int room);

signals:
    void enterPressed();                // Enter without modifiers
    void pasteTaken(const QString& text);  // lines separated by '\n', plain marks as U+000F
    void escapePressed();
    void enterAsTextPressed();          // Shift+Enter or Ctrl+Enter
    void pageRequested(int direction);  // PageUp -1, PageDown +1: the output pane scrolls

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int room() const;  // characters that may still be inserted over the selection
    bool completeNick();
    void showFromHistory(const std::string& bytes);
    void widenMarks(int position, int length);

    std::function<std::vector<std::string>()> nicks_;
    std::function<std::string()> ownNick_;
    NickCompleter completer_;
    int completionStart_ = 0;   // where the word (and then the last completion) begins
    int completionLength_ = 0;  // characters of the last completion
    bool completing_ = false;   // the text changes because of a completion
    bool widening_ = false;     // marks are being given their room
    InputHistory history_;
};

}  // namespace quib
