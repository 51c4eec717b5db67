#pragma once
// The program's real message boxes and choosers (modal Qt dialogs).  Every one is owned by a
// window, so that it opens in front of it and never behind the program's other windows: the
// owner named, else the window in front (a modal dialog first), else the default owner (the
// main window) while it is shown.
#include <QPointer>
#include <QWidget>

#include "core/platform/Prompter.h"

namespace quib {

class WidgetPrompter : public Prompter {
public:
    // The window of boxes that name no owner and come while none of ours is in front.
    void setDefaultOwner(QWidget* owner) { defaultOwner_ = owner; }
    // The window a box for `owner` belongs to (nullptr only when no window of ours is shown).
    QWidget* ownerFor(QObject* owner) const;

    Answer message(QObject* owner, const std::string& text, const std::string& caption,
                   Buttons buttons = Buttons::Ok) override;
    Answer askWithCheck(QObject* owner, const std::string& text, const std::string& caption,
                        const std::string& checkText, bool& checked) override;
    void notify(QObject* owner, const std::string& text, const std::string& caption,
                std::function<void()> closed) override;
    std::optional<QString> chooseFolder(QObject* owner, const std::string& title) override;
    std::optional<QString> chooseOpenFile(QObject* owner, const std::string& title) override;
    std::optional<QString> chooseSaveFile(QObject* owner, const std::string& title,
                                          const QString& startPath) override;
    std::optional<FontChoice> chooseFont(QObject* owner, const FontChoice& initial) override;
    std::optional<QString> askText(QObject* owner, const std::string& title,
                                   const std::string& label, const QString& initial) override;

private:
    QPointer<QWidget> defaultOwner_;
};

}  // namespace quib
