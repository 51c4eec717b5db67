#pragma once
// A private conversation window as the rest of the program sees it: one per nick, opened by a
// message to us or by "/query".  TPrivateForm implements it.
#include <memory>
#include <string>
#include <string_view>

#include "core/irc/ChatMessage.h"

namespace quib {

class LineStore;

class PrivateView {
public:
    virtual ~PrivateView() = default;

    // Whom the window talks to; messages typed in it go there.
    virtual const std::string& peerNick() const = 0;
    // The peer changed nick: the window follows.
    virtual void setPeerNick(const std::string& nick) = 0;
    // Where the window keeps its lines.
    virtual LineStore& lineStore() = 0;
    // Appends a message as its display line; someone else's talk in a window that is not
    // active asks for attention.
    virtual void showMessage(const ChatMessage& message, std::string_view displayLine) = 0;
    // Appends the echo of something we sent to the peer, or a note of the program's own.
    virtual void appendOwnLine(std::string_view displayLine) = 0;
    // Shows the window (a new one, or one the user closed) without taking the focus from the
    // window the user is typing in.
    virtual void showWindow() = 0;
    // Shows, raises and activates it ("/query").
    virtual void showNormal() = 0;
};

class PrivateWindowFactory {
public:
    virtual ~PrivateWindowFactory() = default;
    virtual std::unique_ptr<PrivateView> createPrivateWindow(const std::string& nick) = 0;
};

}  // namespace quib
