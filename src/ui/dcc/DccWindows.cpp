#include "ui/dcc/DccWindows.h"

#include <algorithm>

#include "core/dcc/DCCSock.h"
#include "ui/dcc/DccTransferWindows.h"
#include "ui/dcc/TDCCChatForm.h"

namespace quib {

DccWindows::DccWindows(IrcServer& server, DccConnectionList& records, Prompter& prompter)
    : server_(server), records_(records), prompter_(prompter) {}

DccWindows::~DccWindows() {
    for (const QPointer<TDCCChatForm>& chat : chats_) delete chat.data();
}

bool DccWindows::openChat(DCCSock& record) {
    auto* form = new TDCCChatForm({server_, records_, prompter_}, record);
    form->show();
    if (!form->start()) {
        delete form;  // the record stays for the caller to remove
        return false;
    }
    record.chatWindow = form;
    std::erase_if(chats_, [](const QPointer<TDCCChatForm>& chat) { return chat.isNull(); });
    chats_.emplace_back(form);
    return true;
}

void DccWindows::enableTransfers(const AppPaths& paths, LineStore& statusLog) {
    transfers_ =
        std::make_unique<DccTransferWindows>(server_, records_, paths, prompter_, statusLog);
}

bool DccWindows::openTransfer(DCCSock& record) {
    return transfers_ && transfers_->openTransfer(record);
}

void DccWindows::resumeRequested(DCCSock& record, uint64_t position) {
    if (transfers_) transfers_->resumeRequested(record, position);
}

void DccWindows::resumeAccepted(DCCSock& record) {
    if (transfers_) transfers_->resumeAccepted(record);
}

std::vector<TDCCChatForm*> DccWindows::chatWindows() const {
    std::vector<TDCCChatForm*> open;
    for (const QPointer<TDCCChatForm>& chat : chats_)
        if (chat) open.push_back(chat.data());
    return open;
}

}  // namespace quib
