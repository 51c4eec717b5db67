#pragma once
// Keys that move between the program's windows, from any of them: Ctrl+Tab / Ctrl+Shift+Tab
// and Ctrl+PgDn / Ctrl+PgUp step through the status window and the channel windows in the
// joined list's order, Alt+1…Alt+9 bring the n-th channel window, Ctrl+W closes the active
// window as its close button does (a channel window hides and stays joined).
#include <QObject>
#include <functional>
#include <vector>

class QWidget;

namespace quib {

class JoinedChannelModel;
class MainSock;

class WindowKeys : public QObject {
    Q_OBJECT
public:
    // The keys are the owner's children, answered in every window of the program.  `session`
    // holds the channel windows (none while it is null); `statusWindow` is the first window of
    // the round (none while it is null).
    WindowKeys(QWidget& owner, const JoinedChannelModel& joinedChannels,
               std::function<MainSock*()> session, std::function<QWidget*()> statusWindow);

private:
    std::vector<QWidget*> channelWindows() const;
    void step(int direction);
    void showChannelWindow(int index);

    const JoinedChannelModel& joinedChannels_;
    std::function<MainSock*()> session_;
    std::function<QWidget*()> statusWindow_;
};

}  // namespace quib
