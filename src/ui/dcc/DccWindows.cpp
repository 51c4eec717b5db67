#include "ui/dcc/DccWindows.h"

#include <algorithm>

#include "core/dcc/DCCSock.h"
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

bool DccWindows::openTransfer(DCCSock& /*record*/) {
    return false;  // the file-transfer windows fill this in
}

void DccWindows::resumeRequested(DCCSock& /*record*/, uint64_t /*position*/) {
    // the file-transfer windows fill this in
}

void DccWindows::resumeAccepted(DCCSock& /*record*/) {
    // the file-transfer windows fill this in
}

std::vector<TDCCChatForm*> DccWindows::chatWindows() const {
    std::vector<TDCCChatForm*> open;
    for (const QPointer<TDCCChatForm>& chat : chats_)
        if (chat) open.push_back(chat.data());
    return open;
}

}  // namespace quib
