/*
 * Makes a TDCCSendForm for each DCC SEND or SSND record and routes later protocol events for that
 * record to its window. Windows are held through QPointer, so ones deleted elsewhere read as null.
 * windowOf matches record.sendWindow against this list, so the event handlers return false or do
 * nothing once the window is gone. Settings are read through paths on each call rather than kept.
 * The destructor deletes the windows that are still alive.
 */
#include "ui/dcc/DccTransferWindows.h"

#include <QFileInfo>
#include <algorithm>

#include "core/channel/LineStore.h"
#include "core/dcc/DCCSock.h"
#include "core/dcc/DccFileName.h"
#include "core/dcc/ReceivePolicy.h"
#include "core/irc/IrcServer.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/Prompter.h"
#include "ui/dcc/TDCCSendForm.h"

namespace quib {

DccTransferWindows::DccTransferWindows(IrcServer& server, DccConnectionList& connections,
                                       const AppPaths& paths, Prompter& prompter,
                                       LineStore& statusLog)
    : server_(server),
      connections_(connections),
      paths_(paths),
      prompter_(prompter),
      statusLog_(statusLog),
      ownIgnoreList_(server.ignoreList() ? nullptr : std::make_unique<IgnoreList>(paths)),
      ignoreList_(server.ignoreList() ? *server.ignoreList() : *ownIgnoreList_) {}

DccTransferWindows::~DccTransferWindows() {
    for (const auto& window : windows_) delete window.data();
}

bool DccTransferWindows::openTransfer(DCCSock& record) {
    const bool receiving = record.kind == "SEND";
    // Only incoming offers are checked against the ignore list. An ignored one is noted in the
    // status log and returns false before any window exists.
    if (receiving && ignoreList_.isIgnored(record.peerNick)) {
        statusLog_.appendRaw(record.peerNick +
                             cp949::fromUtf8("님이 보내는 DCC 파일전송을 무시했습니다: ") +
                             record.argument + "\r\n");
        return false;
    }
    // A kind other than SEND or SSND makes no window.
    if (!receiving && record.kind != "SSND") return false;

    // Pointers to windows that were already deleted are pruned before each new one is added.
    std::erase_if(windows_, [](const QPointer<TDCCSendForm>& w) { return w.isNull(); });
    auto* window = new TDCCSendForm(
        TDCCSendForm::Context{server_, connections_, paths_, prompter_, ignoreList_, &statusLog_}, record.id,
        receiving ? TDCCSendForm::Direction::Receive : TDCCSendForm::Direction::Send);
    windows_.emplace_back(window);
    // The record points back at its window; windowOf relies on this link.
    record.sendWindow = window;
    // A window a peer's offer opens never takes the keyboard from what the user is typing in.
    if (receiving) window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    if (receiving) {
        // Read afresh for every offer: the connect dialog or the prompt may have changed it.
        ReceivePolicy policy = readReceivePolicy(paths_);
        // An offer taken without asking never empties a file that is already there: that one
        // is asked about after all.
        policy.askFirst =
            record.asking || (policy.existingFile == ExistingFile::Overwrite &&
                              QFileInfo::exists(receivedFilePath(
                                  policy.downloadDir, confinedFileName(record.argument))));
        window->receiver()->startReceive(policy);
        return true;
    }
    // An SSND record that already names a file starts sending it without a dialog.
    if (!record.localPath.empty()) {
        window->sender()->startSend(record.localPath);
        return true;
    }
    const QPointer<TDCCSendForm> guard(window);
    const auto path = prompter_.chooseOpenFile(window, cp949::fromUtf8("보낼 파일 선택"));
    // The window can be deleted while the file dialog is open; it still counts as made, so true is
    // returned.
    if (!guard) return true;
    if (!path) {
        window->close();  // frees the window, which removes the record
        return true;
    }
    window->sender()->startSend(cp949::fromUnicode(*path));
    return true;
}

TDCCSendForm* DccTransferWindows::windowOf(const DCCSock& record) const {
    for (const auto& w : windows_)
        if (w && w == record.sendWindow) return w.data();
    return nullptr;
}

bool DccTransferWindows::resumeRequested(DCCSock& record, uint64_t position) {
    TDCCSendForm* window = windowOf(record);
    // False when there is no window or it has no sending half, as a receiving window has none.
    return window && window->sender() && window->sender()->resumeFrom(position);
}

bool DccTransferWindows::offerRejected(DCCSock& record) {
    TDCCSendForm* window = windowOf(record);
    return window && window->sender() && window->sender()->rejected();
}

bool DccTransferWindows::passiveAnswered(DCCSock& record) {
    TDCCSendForm* window = windowOf(record);
    return window && window->sender() &&
           window->sender()->answeredAt(record.peerAddress, record.peerPort);
}

void DccTransferWindows::peerLeft(DCCSock& record) {
    if (TDCCSendForm* window = windowOf(record); window && window->receiver())
        window->receiver()->peerLeft();
}

bool DccTransferWindows::autoAccept() const {
    return readDccAutoAccept(paths_);
}

bool DccTransferWindows::isProgramFile(const DCCSock& offer) const {
    // The offered name is confined and joined to the current download folder, then checked against
    // the program's own files.
    return paths_.isOwnFile(
        receivedFilePath(readReceivePolicy(paths_).downloadDir, confinedFileName(offer.argument)));
}

void DccTransferWindows::resumeAccepted(DCCSock& record) {
    if (TDCCSendForm* window = windowOf(record); window && window->receiver())
        window->receiver()->resumeAccepted();
}

}  // namespace quib
