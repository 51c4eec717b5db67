#pragma once
// The one seam for message boxes and the folder, file and font choosers.  The program uses
// WidgetPrompter; tests use RecordingPrompter, which records every question and answers from
// a script instead of blocking on a modal box.  Texts and captions are CP949 bytes.
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace quib {

enum class Buttons { Ok, OkCancel, YesNo };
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

// For tests: records what was asked; answers from the queues (defaults when they run dry:
// Ok / Yes, no folder, no file, no font, no text).
class RecordingPrompter : public Prompter {
public:
    struct Asked {
        std::string text;
        std::string caption;
        Buttons buttons;
        QObject* owner;
    };
    Answer message(QObject* owner, const std::string& text, const std::string& caption,
                   Buttons buttons = Buttons::Ok) override;
    // Recorded in `notices` and left open until closeNotices().
    void notify(QObject* owner, const std::string& text, const std::string& caption,
                std::function<void()> closed) override;
    // The user closes every open notice box, oldest first.
    void closeNotices();
    std::optional<QString> chooseFolder(QObject* owner, const std::string& title) override;
    std::optional<QString> chooseOpenFile(QObject* owner, const std::string& title) override;
    std::optional<QString> chooseSaveFile(QObject* owner, const std::string& title,
                                          const QString& startPath) override;
    std::optional<FontChoice> chooseFont(QObject* owner, const FontChoice& initial) override;
    std::optional<QString> askText(QObject* owner, const std::string& title,
                                   const std::string& label, const QString& initial) override;

    struct TextQuestion {
        std::string title;
        std::string label;
        QString initial;
    };
    std::vector<Asked> messages;
    std::vector<Asked> notices;  // every notice box, in order
    std::vector<std::function<void()>> openNotices;
    std::vector<std::string> chooserTitles;  // folder and file choosers, in order
    std::vector<QString> saveStarts;         // where each save chooser started
    std::vector<FontChoice> fontInitials;    // the font each font chooser opened with
    std::deque<Answer> answers;
    std::deque<std::optional<QString>> folders;
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<FontChoice>> fonts;
    std::vector<TextQuestion> textQuestions;   // every text input, in order
    std::deque<std::optional<QString>> texts;  // their answers; none: cancelled
};

}  // namespace quib
