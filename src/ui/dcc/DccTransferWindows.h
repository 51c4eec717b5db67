#pragma once
// Opens and drives the file transfer windows for the DCC offer handling: an offered file
// (SEND), a file of our own to offer (SSND), and the two halves of a resume.  The main
// window's DCC window opener forwards its transfer calls here.  Destroy it before the server
// connection and the record list: it closes the windows it opened.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include "core/irc/IgnoreList.h"

namespace quib {

class AppPaths;
class DccConnectionList;
class IrcServer;
class LineStore;
class Prompter;
class TDCCSendForm;
struct DCCSock;

class DccTransferWindows : public QObject {
    Q_OBJECT
public:
    // statusLog: where an ignored offer is noted (the status window's log).
    DccTransferWindows(IrcServer& server, DccConnectionList& connections, const AppPaths& paths,
                       Prompter& prompter, LineStore& statusLog);
    ~DccTransferWindows() override;

    // SEND: the offered file (resume, overwrite or the prompt), unless its sender is ignored;
    // SSND: choose the file, listen and offer it.  False when no window was made (an ignored
    // offer); the caller then removes the record.
    bool openTransfer(DCCSock& record);
    // A DCC RESUME picked our offer: sending starts at `position` once the peer connects.
    // False when the offer does not take it (past the file's end, or no longer waiting).
    bool resumeRequested(DCCSock& record, uint64_t position);
    // The peer accepted our DCC RESUME: the incoming transfer connects now.
    void resumeAccepted(DCCSock& record);
    // The peer refused our offer: its window stops listening and says so.  False when the
    // offer no longer waits.
    bool offerRejected(DCCSock& record);
    // The peer answered our passive offer: the window connects there.  False when the offer no
    // longer waits.
    bool passiveAnswered(DCCSock& record);
    // The peer of an offered file left while its prompt was open: the offer ends unanswered.
    void peerLeft(DCCSock& record);
    // DccAutoAccept of settings.ini, read afresh.
    bool autoAccept() const;
    // Whether the offered file would land on one of the program's own files, with the download
    // folder of settings.ini read afresh.
    bool isProgramFile(const DCCSock& offer) const;

    IgnoreList& ignoreList() { return ignoreList_; }
    const IgnoreList& ignoreList() const { return ignoreList_; }

private:
    TDCCSendForm* windowOf(const DCCSock& record) const;

    IrcServer& server_;
    DccConnectionList& connections_;
    const AppPaths& paths_;
    Prompter& prompter_;
    LineStore& statusLog_;
    // The session's list; a list of our own where the server has none.
    std::unique_ptr<IgnoreList> ownIgnoreList_;
    IgnoreList& ignoreList_;
    std::vector<QPointer<TDCCSendForm>> windows_;
};

}  // namespace quib
