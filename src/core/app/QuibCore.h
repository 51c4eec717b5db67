#pragma once
// The program without its windows: it builds and owns the object graph (the connection profile,
// the status log, the chat log, the joined-channel list, the server's channel listing, the
// favourites, the session with the server and the DCC service) and hands the pieces to the
// main window, which only draws them and forwards what the user does.  A test builds a fresh
// one in a temporary installation.
#include <memory>

#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/dcc/DccService.h"
#include "core/lists/ChannelListModel.h"
#include "core/lists/FavoritesModel.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"

namespace quib {

class AppPaths;
class ChannelWindowFactory;
class ChatLog;
class PrivateWindowFactory;
class Prompter;
class SettingsWriteAlarm;

class QuibCore {
public:
    QuibCore(const AppPaths& paths, Prompter& prompter);
    ~QuibCore();
    QuibCore(const QuibCore&) = delete;
    QuibCore& operator=(const QuibCore&) = delete;

    // The session and the DCC service come to life with the windows they make.
    void startSession(ChannelWindowFactory& channelWindows, PrivateWindowFactory& privateWindows);
    // The end of the program: the channel windows store their layout as the session takes
    // them down; DCC records go with the service.
    void endSession();

    const AppPaths& paths() const { return paths_; }
    Prompter& prompter() { return prompter_; }
    ConnectionProfile& profile() { return profile_; }
    LineStore& statusLog() { return statusLog_; }
    ChatLog& chatLog() { return *chatLog_; }
    JoinedChannelModel& joinedChannels() { return joinedChannels_; }
    ChannelListModel& channelList() { return channelList_; }
    FavoritesModel& favorites() { return favorites_; }
    // Null before startSession and after endSession.
    MainSock* session() const { return session_.get(); }
    DccService* dcc() const { return dcc_.get(); }

private:
    const AppPaths& paths_;
    Prompter& prompter_;
    ConnectionProfile profile_;
    LineStore statusLog_;
    // Before the session, which gives them its windows: they go after it.
    std::unique_ptr<SettingsWriteAlarm> settingsAlarm_;
    std::unique_ptr<ChatLog> chatLog_;
    JoinedChannelModel joinedChannels_;
    ChannelListModel channelList_;
    FavoritesModel favorites_;
    std::unique_ptr<MainSock> session_;
    std::unique_ptr<DccService> dcc_;
};

}  // namespace quib
