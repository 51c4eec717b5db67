#pragma once
// The program's real message boxes and choosers (modal Qt dialogs).
#include "core/platform/Prompter.h"

namespace quib {

class WidgetPrompter : public Prompter {
public:
    Answer message(QObject* owner, const std::string& text, const std::string& caption,
                   Buttons buttons = Buttons::Ok) override;
    void notify(QObject* owner, const std::string& text, const std::string& caption,
                std::function<void()> closed) override;
    std::optional<QString> chooseFolder(QObject* owner, const std::string& title) override;
    std::optional<QString> chooseOpenFile(QObject* owner, const std::string& title) override;
    std::optional<QString> chooseSaveFile(QObject* owner, const std::string& title,
                                          const QString& startPath) override;
    std::optional<FontChoice> chooseFont(QObject* owner, const FontChoice& initial) override;
    std::optional<QString> askText(QObject* owner, const std::string& title,
                                   const std::string& label, const QString& initial) override;
};

}  // namespace quib
