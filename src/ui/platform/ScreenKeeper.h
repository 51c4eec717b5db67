#pragma once
// Every window of the program opens whole on the screen that holds the main window: dialogs
// centred over a window near the bottom, prompts placed for a larger screen, boxes and windows
// with a stored place on a screen that is gone.  Watches the first show of each top-level
// window; a window the user moves later stays where it is put.
#include <QObject>

class QWidget;

namespace quib {

class ScreenKeeper : public QObject {
public:
    // Watches the whole application for as long as it lives.
    explicit ScreenKeeper(QWidget& mainWindow);
    ~ScreenKeeper() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keep(QWidget& window) const;

    QWidget& main_;
};

}  // namespace quib
