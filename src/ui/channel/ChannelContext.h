#pragma once
// What a channel window needs from the rest of the program; the main window's ConversationWindows
// hands it over when the registry asks for a new window.
#include <functional>

namespace quib {

class AppPaths;
class IrcServer;
class Prompter;
class PrivateWindowList;
class WindowAttention;

struct ChannelContext {
    IrcServer& server;
    const AppPaths& paths;
    Prompter& prompter;
    std::function<void()> showNickChanger;  // "닉네임변경"
    // Where "/query" opens a window and where "/msg" and the message dialog echo; none in
    // tests that do not need it.
    PrivateWindowList* privateWindows = nullptr;
    // Notifications, unread marks and the tray icon's mark; none in tests that do not need it.
    WindowAttention* attention = nullptr;
};

}  // namespace quib
