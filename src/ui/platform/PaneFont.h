#pragma once
// The font chosen in the connect dialog ("글꼴변경"), for the output panes that have none of
// their own: the status window, private and DCC chat windows, and channel windows whose settings
// name no font.  A pane that follows it takes a new choice at once.
#include <QFont>
#include <QObject>
#include <optional>

namespace quib {

class PaneFont : public QObject {
    Q_OBJECT
public:
    static PaneFont& instance();

    // Nothing until the user has chosen a font (each pane keeps its own default meanwhile).
    const std::optional<QFont>& chosen() const { return chosen_; }
    // A new choice goes to every following pane; nothing (settings without a font) is taken
    // by panes opened later.
    void choose(const std::optional<QFont>& font);

signals:
    void changed(const QFont& font);

private:
    PaneFont() = default;
    std::optional<QFont> chosen_;
};

}  // namespace quib
