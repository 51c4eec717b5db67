/*
 * RecordingPrompter stands in for user dialogs. Each call appends what was asked to a public
 * record. Each answer comes from the front of a queue scripted beforehand, with a fixed default
 * once that queue is empty. Notices keep their close callbacks until closeNotices runs them.
 */
#include "core/platform/Prompter.h"

namespace quib {

namespace {
template <typename T>
T takeFront(std::deque<T>& queue, T fallback) {
    if (!queue.empty()) {
        // `fallback` is a by-value copy, so it is reused to carry the dequeued answer.
        fallback = queue.front();
        queue.pop_front();
    }
    return fallback;
}
}  // namespace

Answer RecordingPrompter::message(QObject* owner, const std::string& text,
                                  const std::string& caption, Buttons buttons) {
    messages.push_back(Asked{text, caption, buttons, owner});
    // With nothing scripted, a yes/no question is answered Yes and anything else Ok.
    Answer fallback = buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    return takeFront(answers, fallback);
}

void RecordingPrompter::notify(QObject* owner, const std::string& text, const std::string& caption,
                               std::function<void()> closed) {
    notices.push_back(Asked{text, caption, Buttons::Ok, owner});
    openNotices.push_back(std::move(closed));
}

void RecordingPrompter::closeNotices() {
    std::vector<std::function<void()>> closing;
    // The list is swapped out first, so a callback that opens a new notice leaves it open for a
    // later call and does not disturb this loop.
    closing.swap(openNotices);
    for (auto& closed : closing)
        if (closed) closed();
}

std::optional<QString> RecordingPrompter::chooseFolder(QObject*, const std::string& title) {
    chooserTitles.push_back(title);
    // With nothing scripted, the answer is nothing.
    return takeFront(folders, std::optional<QString>());
}

std::optional<QString> RecordingPrompter::chooseOpenFile(QObject*, const std::string& title) {
    chooserTitles.push_back(title);
    // The open and save choosers draw from the same `files` queue, in call order.
    return takeFront(files, std::optional<QString>());
}

std::optional<QString> RecordingPrompter::chooseSaveFile(QObject*, const std::string& title,
                                                         const QString& startPath) {
    chooserTitles.push_back(title);
    // The starting path is recorded so that tests can check it.
    saveStarts.push_back(startPath);
    return takeFront(files, std::optional<QString>());
}

std::optional<FontChoice> RecordingPrompter::chooseFont(QObject*, const FontChoice& initial) {
    fontInitials.push_back(initial);
    return takeFront(fonts, std::optional<FontChoice>());
}

std::optional<QString> RecordingPrompter::askText(QObject*, const std::string& title,
                                                  const std::string& label,
                                                  const QString& initial) {
    textQuestions.push_back({title, label, initial});
    return takeFront(texts, std::optional<QString>());
}

}  // namespace quib
