#pragma once
// The DCC windows the offer handling opens: a TDCCChatForm for each chat, the transfer windows
// for files.  Windows are top-level of their own and remove their record when they close; the
// ones still open when this goes (the program ends) are destroyed with it.
#include <QPointer>
#include <cstdint>
#include <vector>

#include "core/dcc/DccWindowOpener.h"

namespace quib {

class DccConnectionList;
class IrcServer;
class Prompter;
class TDCCChatForm;

class DccWindows : public DccWindowOpener {
public:
    DccWindows(IrcServer& server, DccConnectionList& records, Prompter& prompter);
    ~DccWindows() override;
    DccWindows(const DccWindows&) = delete;
    DccWindows& operator=(const DccWindows&) = delete;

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
};

}  // namespace quib
