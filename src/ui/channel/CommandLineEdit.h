#pragma once
// The command line of a channel window: one line, no wrapping, at most 510 characters.  Return
// never enters the text; pasted text may still hold several lines, which the window sends one
// by one.  A style reset is kept in the text as a visible mark and leaves as byte 0x0F.
#include <QPlainTextEdit>

namespace quib {

class CommandLineEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // Characters, the description's limit: a protocol line is 512 bytes with its CR LF.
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

signals:
    void enterPressed();        // Enter without modifiers
    void enterAsTextPressed();  // Shift+Enter or Ctrl+Enter

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int room() const;  // characters that may still be inserted over the selection
};

}  // namespace quib
