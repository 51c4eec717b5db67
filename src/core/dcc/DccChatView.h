#pragma once
// What a DCC chat tells its window.  TDCCChatForm implements it; tests record the calls.  The
// conversation itself is the chat's LineStore, which the window only shows.
#include <string>

namespace quib {

class DccChatView {
public:
    virtual ~DccChatView() = default;
    // Both ends are connected: typed text now goes straight out.
    virtual void chatConnected() = 0;
    // The connection is over (the peer closed it, it failed, or too much text waited); the
    // conversation's last line says why.  Nothing more can be sent.
    virtual void chatEnded() = 0;
    // A setup failure for a message box (CP949 text and caption).  May run a nested event loop.
    virtual void showChatError(const std::string& text, const std::string& caption) = 0;
};

}  // namespace quib
