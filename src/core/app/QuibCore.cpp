/*
 * Builds the windowless core. The constructor sets up the status-log note sink, the settings-write
 * alarm and the chat log. startSession adds the session and the DCC service, and endSession or the
 * destructor removes them again.
 */
#include "core/app/QuibCore.h"

#include "core/channel/ChatLog.h"
#include "core/platform/AppPaths.h"
#include "core/platform/SettingsWriteAlarm.h"

namespace quib {

QuibCore::QuibCore(const AppPaths& paths, Prompter& prompter)
    : paths_(paths), prompter_(prompter), favorites_(paths) {
    // One sink serves both the alarm and the chat log, so their notes become lines of the status
    // log.
    auto statusNote = [this](std::string_view line) { statusLog_.appendDisplayLine(line); };
    settingsAlarm_ = std::make_unique<SettingsWriteAlarm>(prompter_, statusNote);
    paths_.reportIniFailuresTo(settingsAlarm_.get());
    chatLog_ = std::make_unique<ChatLog>(paths_.logFolder(), statusNote);
}

QuibCore::~QuibCore() {
    endSession();
    // The paths are unhooked only while they still report to this core's alarm, so any other
    // watcher set later stays in place.
    if (paths_.iniWatcher() == settingsAlarm_.get()) paths_.reportIniFailuresTo(nullptr);
}

void QuibCore::startSession(ChannelWindowFactory& channelWindows,
                            PrivateWindowFactory& privateWindows) {
    SessionContext context{profile_,        paths_,         prompter_,     statusLog_,
                           joinedChannels_, channelWindows, &privateWindows, &channelList_};
    context.chatLog = chatLog_.get();
    session_ = std::make_unique<MainSock>(context);
    dcc_ = std::make_unique<DccService>(*session_, statusLog_);
    session_->setDccHandler(dcc_.get());
}

void QuibCore::endSession() {
    // The session stops handing DCC requests to the service before either of them is destroyed.
    if (session_) session_->setDccHandler(nullptr);
    session_.reset();
    dcc_.reset();
}

}  // namespace quib
