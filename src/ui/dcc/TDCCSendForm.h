#pragma once
// The window of one DCC file transfer, sending or receiving.  It owns the transfer engine of
// its direction, shows what the engine reports and puts the engine's problems in boxes; the
// labels change at most about ten times a second however fast the data moves.
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "core/dcc/DccReceiver.h"
#include "core/dcc/DccSender.h"
#include "core/dcc/DccTransfer.h"
#include "core/dcc/DccTransferView.h"
#include "ui/dcc/TDCCHowToForm.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quib {

class LineStore;

class AppPaths;
class DccConnectionList;
class IgnoreList;
class IrcServer;
class Prompter;

class TDCCSendForm : public QWidget, public DccTransferView {
    Q_OBJECT
public:
    struct Context {
        IrcServer& server;
        DccConnectionList& connections;
        const AppPaths& paths;
        Prompter& prompter;
        IgnoreList& ignoreList;
        // Where the end of a transfer is told (the status window's log); null: nowhere.
        LineStore* statusLog = nullptr;
    };
    enum class Direction { Send, Receive };
    // The window of record `connectionId`; it closes (and is freed) when the transfer ends.
    TDCCSendForm(const Context& context, int32_t connectionId, Direction direction,
                 std::unique_ptr<TransferClock> clock = nullptr);
    ~TDCCSendForm() override;

    DccTransfer& transfer() { return *transfer_; }
    // The engine of the window's direction; null for the other one.
    DccSender* sender() const { return sender_; }
    DccReceiver* receiver() const { return receiver_; }
    TDCCHowToForm* howToForm() const { return howTo_; }

    // DccTransferView
    void showSending(const std::string& path, uint64_t size, const std::string& peerNick) override;
    void showReceiving(const std::string& fileName, uint64_t size,
                       const std::string& peerNick) override;
    void stateChanged(TransferState state) override;
    void progressChanged(uint64_t count, uint64_t total) override;
    void rateChanged(const std::string& rate, const std::string& timeLeft) override;
    void askHowToReceive(const DownloadOffer& offer) override;
    void showProblem(const std::string& text, const std::string& caption) override;
    void transferEnded(TransferEnd end) override;

    static constexpr int kLabelIntervalMs = 100;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void TransferCalcelClick();
    void showProgress();
    void answerPrompt(int choice);
    // One line in the status window about how the transfer ended.
    void noteInStatus(const QString& text);
    void noteEnd(TransferEnd end);
    // A finished download: a small window saying where it is, with a button to open the folder.
    void offerFolder();

    Context context_;
    std::unique_ptr<DccTransfer> transfer_;
    DccSender* sender_ = nullptr;
    DccReceiver* receiver_ = nullptr;
    QPointer<TDCCHowToForm> howTo_;
    std::string offeredNick_;
    // For the line that tells how it ended.
    QString shownName_;
    QString shownNick_;
    uint64_t shownSize_ = 0;
    QElapsedTimer running_;
    bool rejectionNoted_ = false;

    QLabel* SRFlag;
    QLabel* Label1;
    QLabel* LabelFileName;
    QLabel* Label2;
    QLabel* LabelFileSize;
    QLabel* Label3;
    QLabel* LabelSavePlace;
    QLabel* Label4;
    QLabel* LabelNickName;
    QProgressBar* ProgressBar1;
    QLabel* Label5;
    QLabel* LabelFileNowSize;
    QLabel* Label6;
    QLabel* LabelTimeRemain;
    QLabel* Label8;
    QLabel* LabelTransferRate;
    QLabel* Label9;
    QLabel* LabelStatus;
    QPushButton* TransferCalcel;
    QPushButton* Button1;

    QTimer labelPace_;  // running while the labels rest after an update
    bool progressDirty_ = false;
    uint64_t count_ = 0;
    uint64_t total_ = 0;
};

}  // namespace quib
