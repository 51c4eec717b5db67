#pragma once
// The maker of the conversation windows: a hidden channel window for every channel the session
// joins and a window for every nick a private conversation is held with.  The main window owns
// it and hands it to the session, whose registries ask it for their windows; each window gets
// the session, the installation's paths, the prompter, the way to the nick changer and the
// attention that notifies and marks what arrives while the user looks elsewhere.
#include <functional>
#include <memory>
#include <string>

#include "core/channel/ChannelView.h"
#include "core/channel/PrivateView.h"

namespace quib {

class MainSock;
class QuibCore;
class WindowAttention;

class ConversationWindows : public ChannelWindowFactory, public PrivateWindowFactory {
public:
    // The windows are made while the core has a session; `showNickChanger` is "닉네임변경".
    ConversationWindows(QuibCore& core, WindowAttention& attention,
                        std::function<void()> showNickChanger);

    std::unique_ptr<ChannelView> createChannelWindow(ChannelState& channel) override;
    std::unique_ptr<PrivateView> createPrivateWindow(const std::string& nick) override;

    // The first channel window draws with fonts, glyphs and style pieces nothing has drawn yet.
    // A throwaway one drawn off screen as the first connection starts, while the server has yet
    // to answer, lets the first real one appear as fast as any later one; a program that only
    // waits for the user never loads them (some megabytes of fonts and collation data).  Only
    // the first call draws.
    void prepareChannelWindowDrawing();

private:
    MainSock& session() const;

    QuibCore& core_;
    WindowAttention& attention_;
    std::function<void()> showNickChanger_;
    bool channelDrawingPrepared_ = false;
};

}  // namespace quib
