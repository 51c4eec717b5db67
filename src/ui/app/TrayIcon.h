#pragma once
// The main window's icon in the notification area and its menu.  The commands are the main
// window's; the icon only says which one the user picked.
#include <QSystemTrayIcon>
#include <optional>

namespace quib {

class TrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    // Shows the window's icon; the menu belongs to the window.
    explicit TrayIcon(QWidget* window);

    // The icon carries a red mark while a mention or a private message waits unread.
    void setUnreadMark(bool marked);
    bool unreadMark() const { return marked_; }

    // Whether the desktop has a notification area to put the icon in.  A test may answer in
    // the desktop's place (nullopt gives the question back to the desktop).
    static bool areaAvailable();
    static void answerAreaAvailable(std::optional<bool> answer);

signals:
    void reconnectRequested();    // "다시 접속하기"
    void disconnectRequested();   // "접속끊기"
    void joinRequested();         // "새로운 채널에 입장하기"
    void channelListRequested();  // "채널리스트 보기"
    void openRequested();         // "열기(O)" and a double click on the icon
    void exitRequested();         // "프로그램 끝내기(X)"

private:
    QIcon plainIcon_;
    bool marked_ = false;
};

}  // namespace quib
