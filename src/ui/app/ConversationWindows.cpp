/*
 * Makes the windows the session's registries ask for: channel windows given a context with the
 * session, paths, prompter, nick changer, private-window registry and shared attention, and
 * private windows tied to the same attention.
 */
#include "ui/app/ConversationWindows.h"

#include "core/app/QuibCore.h"
#include "core/channel/ChannelState.h"
#include "core/session/MainSock.h"
#include "ui/channel/ChannelContext.h"
#include "ui/channel/TChanForm.h"
#include "ui/channel/TPrivateForm.h"

namespace quib {

ConversationWindows::ConversationWindows(QuibCore& core, WindowAttention& attention,
                                         std::function<void()> showNickChanger)
    : core_(core), attention_(attention), showNickChanger_(std::move(showNickChanger)) {}

MainSock& ConversationWindows::session() const {
    return *core_.session();
}

void ConversationWindows::prepareChannelWindowDrawing() {
    if (channelDrawingPrepared_) return;
    channelDrawingPrepared_ = true;
    // The scratch channel and its window live only for this call and are destroyed on return; grab
    // renders the window off screen without showing it.
    ChannelState scratch("#");
    TChanForm window(scratch, ChannelContext{session(), core_.paths(), core_.prompter(), {}});
    window.grab();
}

std::unique_ptr<ChannelView> ConversationWindows::createChannelWindow(ChannelState& channel) {
    ChannelContext context{session(), core_.paths(), core_.prompter(), showNickChanger_};
    // Unlike the throwaway window, a real one also gets the private-window registry and the
    // attention.
    context.privateWindows = session().privateWindows();
    context.attention = &attention_;
    return std::make_unique<TChanForm>(channel, context);
}

std::unique_ptr<PrivateView> ConversationWindows::createPrivateWindow(const std::string& nick) {
    auto window = std::make_unique<TPrivateForm>(nick, session(), *session().privateWindows());
    window->setAttention(&attention_);
    return window;
}

}  // namespace quib
