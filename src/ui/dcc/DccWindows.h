#pragma once
// The DCC windows the offer handling opens: a TDCCChatForm for each chat, the transfer windows
// for files.  Windows are top-level of their own and remove their record when they close; the
// ones still open when this goes (the program ends) are destroyed with it.
#include <QPointer>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/dcc/DccWindowOpener.h"

namespace quib {

class AppPaths;
class DccConnectionList;
class DccTransferWindows;
class LineStore;
class IrcServer;
class Prompter;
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
    bool openTransfer(DCCSock& record) override;
    void resumeRequested(DCCSock& record, uint64_t position) override;
    void resumeAccepted(DCCSock& record) override;

    // The chat windows open now, oldest first.
    std::vector<TDCCChatForm*> chatWindows() const;

private:
    IrcServer& server_;
    DccConnectionList& records_;
    Prompter& prompter_;
    std::vector<QPointer<TDCCChatForm>> chats_;
    std::unique_ptr<DccTransferWindows> transfers_;
};

}  // namespace quib
