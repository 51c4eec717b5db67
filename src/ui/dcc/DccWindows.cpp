#include "ui/dcc/DccWindows.h"

#include <algorithm>

#include "core/dcc/DCCSock.h"
#include "core/dcc/DccAddress.h"
#include "core/dcc/DccConnectionList.h"
#include "core/dcc/DccCtcp.h"
#include "core/irc/IrcServer.h"
#include "core/platform/HostLookup.h"
#include "ui/dcc/DccTransferWindows.h"
#include "ui/dcc/TDCCChatAskForm.h"
#include "ui/dcc/TDCCChatForm.h"

namespace quib {

DccWindows::DccWindows(IrcServer& server, DccConnectionList& records, Prompter& prompter)
    : server_(server), records_(records), prompter_(prompter) {}

DccWindows::~DccWindows() {
    // Gone without an answer: the program ends, and the peer is told nothing.
    for (const Prompt& prompt : prompts_) delete prompt.form.data();
    for (const QPointer<TDCCChatForm>& chat : chats_) delete chat.data();
}

bool DccWindows::openChat(DCCSock& record) {
    auto* form = new TDCCChatForm({server_, records_, prompter_}, record);
    if (lineLimit_ > 0) form->chat().conversation().setLineLimit(lineLimit_);
    // A window a peer's offer opens never takes the keyboard from what the user is typing in.
    if (record.kind == "CHAT") form->setAttribute(Qt::WA_ShowWithoutActivating);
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

void DccWindows::setLineLimit(int64_t maxLines) {
    lineLimit_ = maxLines;
    for (const QPointer<TDCCChatForm>& chat : chats_)
        if (chat) chat->chat().conversation().setLineLimit(maxLines);
}

bool DccWindows::askChat(DCCSock& record) {
    const std::string nick = record.peerNick;
    const bool everIgnored = transfers_ && transfers_->ignoreList().ignoredForever(nick);
    auto* prompt = new TDCCChatAskForm(nick, dccAddressForDisplay(record.peerAddress),
                                       dccPortFromText(record.peerPort).value_or(0), everIgnored,
                                       promptClocks_ ? promptClocks_() : nullptr);
    // By the answer the record may be gone and a later one carry its id: it is found by id and
    // serial.
    const int32_t id = record.id;
    const uint64_t serial = record.serial;
    QObject::connect(prompt, &TDCCChatAskForm::answered, prompt,
                     [this, id, serial](int choice) { chatAnswered(id, serial, choice); });
    QObject::connect(prompt, &TDCCChatAskForm::ignoreForeverToggled, prompt, [this, nick](bool on) {
        if (transfers_) transfers_->ignoreList().setIgnoredForever(nick, on);
    });
    std::erase_if(prompts_, [](const Prompt& p) { return p.form.isNull(); });
    prompts_.push_back({prompt, serial});
    // Shown without the keyboard: an Enter meant for a channel must not answer 수락.
    prompt->setAttribute(Qt::WA_ShowWithoutActivating);
    prompt->show();
    return true;
}

void DccWindows::chatAnswered(int32_t id, uint64_t serial, int choice) {
    using Choice = TDCCChatAskForm::Choice;
    DCCSock* record = records_.findById(id);
    if (!record || record->serial != serial) return;
    // The peer's nick now: it follows the peer's nick changes.
    const std::string nick = record->peerNick;
    switch (Choice(choice)) {
        case Choice::Accept:
            record->asking = false;
            if (!openChat(*record)) records_.remove(records_.findById(id));
            return;
        case Choice::IgnoreForAMinute:
            if (transfers_) transfers_->ignoreList().ignoreForAMinute(nick);
            [[fallthrough]];
        case Choice::Decline:
            server_.sendLine(dccRejectChat(nick));
            records_.remove(record);
            return;
        case Choice::TimedOut:
            records_.remove(record);
            return;
    }
}

bool DccWindows::offerRejected(DCCSock& record) {
    if (record.kind == "SCHT") {
        for (const QPointer<TDCCChatForm>& chat : chats_)
            if (chat && chat.data() == record.chatWindow) return chat->chat().rejected();
        return false;
    }
    return transfers_ && transfers_->offerRejected(record);
}

bool DccWindows::passiveAnswered(DCCSock& record) {
    if (record.kind == "SCHT") {
        for (const QPointer<TDCCChatForm>& chat : chats_)
            if (chat && chat.data() == record.chatWindow)
                return chat->chat().answeredAt(record.peerAddress, record.peerPort);
        return false;
    }
    return transfers_ && transfers_->passiveAnswered(record);
}

void DccWindows::peerLeft(DCCSock& record) {
    if (record.kind == "CHAT") {
        for (const Prompt& prompt : prompts_)
            if (prompt.form && prompt.serial == record.serial) prompt.form->dismiss();
        return;
    }
    if (transfers_) transfers_->peerLeft(record);
}

bool DccWindows::autoAccept() const {
    return transfers_ && transfers_->autoAccept();
}

bool DccWindows::isProgramFile(const DCCSock& offer) const {
    return transfers_ && transfers_->isProgramFile(offer);
}

bool DccWindows::ignores(const std::string& nick) const {
    return transfers_ && transfers_->ignoreList().isIgnored(nick);
}

void DccWindows::setPromptClocks(std::function<std::unique_ptr<TransferClock>()> make) {
    promptClocks_ = std::move(make);
}

std::vector<TDCCChatAskForm*> DccWindows::chatPrompts() const {
    std::vector<TDCCChatAskForm*> open;
    for (const Prompt& prompt : prompts_)
        if (prompt.form && prompt.form->isVisible()) open.push_back(prompt.form.data());
    return open;
}

void DccWindows::enableTransfers(const AppPaths& paths, LineStore& statusLog) {
    transfers_ =
        std::make_unique<DccTransferWindows>(server_, records_, paths, prompter_, statusLog);
}

bool DccWindows::openTransfer(DCCSock& record) {
    return transfers_ && transfers_->openTransfer(record);
}

bool DccWindows::resumeRequested(DCCSock& record, uint64_t position) {
    return transfers_ && transfers_->resumeRequested(record, position);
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
