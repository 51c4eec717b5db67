#pragma once
// The raised caption above one of the main window's panes.
#include <QLabel>

namespace quib {

class PaneTitle : public QLabel {
public:
    PaneTitle(const char* name, const QString& text, QWidget* parent);
};

}  // namespace quib
