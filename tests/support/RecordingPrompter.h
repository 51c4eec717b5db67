#pragma once
// A prompter for tests, benchmarks and fuzz targets: records every question and answers from a
// script instead of blocking on a modal box (defaults when the queues run dry: Ok / Yes, no
// folder, no file, no font, no text).  Header-only, so the benchmarks and fuzz targets, which
// do not link the test support library, use this one too.
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/Prompter.h"

namespace quib {

class RecordingPrompter : public Prompter {
public:
    struct Asked {
        std::string text;
        std::string caption;
        Buttons buttons;
        QObject* owner;
    };
    struct TextQuestion {
        std::string title;
        std::string label;
        QString initial;
    };

    Answer message(QObject* owner, const std::string& text, const std::string& caption,
                   Buttons buttons = Buttons::Ok) override {
        messages.push_back(Asked{text, caption, buttons, owner});
        return takeFront(answers, buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok);
    }
    // Recorded in `messages` (buttons YesNo) with its check box text in `checkTexts`; answered
    // from `answers` (Yes when none) and `checks` (left as it was when none).
    Answer askWithCheck(QObject* owner, const std::string& text, const std::string& caption,
                        const std::string& checkText, bool& checked) override {
        messages.push_back(Asked{text, caption, Buttons::YesNo, owner});
        checkTexts.push_back(checkText);
        checked = takeFront(checks, checked);
        return takeFront(answers, Answer::Yes);
    }
    // Recorded in `notices` and left open until closeNotices().
    void notify(QObject* owner, const std::string& text, const std::string& caption,
                std::function<void()> closed) override {
        notices.push_back(Asked{text, caption, Buttons::Ok, owner});
        openNotices.push_back(std::move(closed));
    }
    // The user closes every open notice box, oldest first.  A closing may open another notice;
    // that one stays open for the next call.
    void closeNotices() {
        std::vector<std::function<void()>> closing;
        closing.swap(openNotices);
        for (auto& closed : closing)
            if (closed) closed();
    }
    std::optional<QString> chooseFolder(QObject*, const std::string& title) override {
        chooserTitles.push_back(title);
        return takeFront(folders, std::optional<QString>());
    }
    std::optional<QString> chooseOpenFile(QObject*, const std::string& title) override {
        chooserTitles.push_back(title);
        return takeFront(files, std::optional<QString>());
    }
    std::optional<QString> chooseSaveFile(QObject*, const std::string& title,
                                          const QString& startPath) override {
        chooserTitles.push_back(title);
        saveStarts.push_back(startPath);
        return takeFront(files, std::optional<QString>());
    }
    std::optional<FontChoice> chooseFont(QObject*, const FontChoice& initial) override {
        fontInitials.push_back(initial);
        return takeFront(fonts, std::optional<FontChoice>());
    }
    std::optional<QString> askText(QObject*, const std::string& title, const std::string& label,
                                   const QString& initial) override {
        textQuestions.push_back({title, label, initial});
        return takeFront(texts, std::optional<QString>());
    }

    std::vector<Asked> messages;
    std::vector<Asked> notices;  // every notice box, in order
    std::vector<std::function<void()>> openNotices;
    std::vector<std::string> chooserTitles;  // folder and file choosers, in order
    std::vector<QString> saveStarts;         // where each save chooser started
    std::vector<FontChoice> fontInitials;    // the font each font chooser opened with
    std::deque<Answer> answers;
    std::vector<std::string> checkTexts;  // of every question with a check box, in order
    std::deque<bool> checks;              // whether the user ticks it
    std::deque<std::optional<QString>> folders;
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<FontChoice>> fonts;
    std::vector<TextQuestion> textQuestions;   // every text input, in order
    std::deque<std::optional<QString>> texts;  // their answers; none: cancelled

private:
    template <typename T>
    static T takeFront(std::deque<T>& queue, T fallback) {
        if (!queue.empty()) {
            fallback = std::move(queue.front());
            queue.pop_front();
        }
        return fallback;
    }
};

}  // namespace quib
