#pragma once
// The DCC windows the offer handling opens: a TDCCChatForm for each chat, a TDCCChatAskForm for
// each chat offer waiting for the user's yes, the transfer windows for files.  Windows are
// top-level of their own and remove their record when they close; the ones still open when
// this goes (the program ends) are destroyed with it.
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/dcc/DccWindowOpener.h"
#include "core/dcc/TransferClock.h"

namespace quib {

class AppPaths;
class DccConnectionList;
class DccTransferWindows;
class LineStore;
class IrcServer;
class Prompter;
class TDCCChatAskForm;
class TDCCChatForm;

class DccWindows : public DccWindowOpener {
public:
    DccWindows(IrcServer& server, DccConnectionList& records, Prompter& prompter);
    ~DccWindows() override;
    DccWindows(const DccWindows&) = delete;
    DccWindows& operator=(const DccWindows&) = delete;

    // File transfers: the download folder and Resume come from the settings in `paths`; ignored
    // offers are noted in `statusLog`.  Without this, file offers are refused.
    void enableTransfers(const AppPaths& paths, LineStore& statusLog);
    DccTransferWindows* transferWindows() const { return transfers_.get(); }

    bool openChat(DCCSock& record) override;
    bool askChat(DCCSock& record) override;
    bool openTransfer(DCCSock& record) override;
    bool resumeRequested(DCCSock& record, uint64_t position) override;
    void resumeAccepted(DCCSock& record) override;
    bool offerRejected(DCCSock& record) override;
    bool passiveAnswered(DCCSock& record) override;
    void peerLeft(DCCSock& record) override;
    // Both read settings.ini, and need enableTransfers: without it offers ask, none ignored.
    bool autoAccept() const override;
    bool ignores(const std::string& nick) const override;
    bool isProgramFile(const DCCSock& offer) const override;

    // The chat windows open now, oldest first.
    std::vector<TDCCChatForm*> chatWindows() const;
    // The chat prompts open now, oldest first.
    std::vector<TDCCChatAskForm*> chatPrompts() const;
    // The lines each chat window keeps (older ones leave memory), for the open ones and the
    // next.
    void setLineLimit(int64_t maxLines);
    // Where the chat prompts' time-out ticks come from (tests tick by hand); null: real timers.
    void setPromptClocks(std::function<std::unique_ptr<TransferClock>()> make);

private:
    void chatAnswered(int32_t id, uint64_t serial, int choice);

    IrcServer& server_;
    DccConnectionList& records_;
    Prompter& prompter_;
    std::vector<QPointer<TDCCChatForm>> chats_;
    struct Prompt {
        QPointer<TDCCChatAskForm> form;
        uint64_t serial;  // of the record it asks about
    };
    std::vector<Prompt> prompts_;
    std::function<std::unique_ptr<TransferClock>()> promptClocks_;
    std::unique_ptr<DccTransferWindows> transfers_;
    int64_t lineLimit_ = 0;  // 0: unbounded
};

}  // namespace quib
