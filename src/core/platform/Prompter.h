#pragma once
// The one seam for message boxes and the folder, file and font choosers.  The program uses
// WidgetPrompter; tests use a recording prompter (tests/support) that answers from a script
// instead of blocking on a modal box.  Texts and captions are CP949 bytes.
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QObject;

namespace quib {

// SendCancel: "보내기" (Answer::Ok) and "취소".
enum class Buttons { Ok, OkCancel, YesNo, SendCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct FontChoice {
    QString family;
    int pointSize = 9;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // owner: the window the box belongs to (a QWidget), or nullptr for none.
    virtual Answer message(QObject* owner, const std::string& text, const std::string& caption,
                           Buttons buttons = Buttons::Ok) = 0;
    // A yes / no question with a check box under it ("다시 묻지 않기"); `checked` tells whether
    // it was ticked when the box closed.  Closing the box otherwise is No.
    virtual Answer askWithCheck(QObject* owner, const std::string& text, const std::string& caption,
                                const std::string& checkText, bool& checked) = 0;
    // A box that nothing waits for: it is shown and the call returns at once, so the reading
    // of server lines goes on behind it.  `closed` runs when the user has closed it.
    virtual void notify(QObject* owner, const std::string& text, const std::string& caption,
                        std::function<void()> closed) = 0;
    virtual std::optional<QString> chooseFolder(QObject* owner, const std::string& title) = 0;
    virtual std::optional<QString> chooseOpenFile(QObject* owner, const std::string& title) = 0;
    // A file name to save under, the chooser starting at startPath (a folder or a file in it).
    virtual std::optional<QString> chooseSaveFile(QObject* owner, const std::string& title,
                                                  const QString& startPath) = 0;
    virtual std::optional<FontChoice> chooseFont(QObject* owner, const FontChoice& initial) = 0;
    // One line of text, the field starting with `initial`; nothing when cancelled.
    virtual std::optional<QString> askText(QObject* owner, const std::string& title,
                                           const std::string& label, const QString& initial) = 0;
};

}  // namespace quib
