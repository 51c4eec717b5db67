/*
 * Drives the window of one DCC transfer. The constructor builds the labels and creates either a
 * DccSender or a DccReceiver with this window as its view. transfer_ owns that engine, and sender_
 * or receiver_ points to it without owning it. The engine reports through the view methods: the
 * show methods fill in the labels and keep the name, nick and size for the closing line, and
 * progress is drawn at a limited pace through a single-shot timer. A receive offer opens a prompt
 * whose answers go to the receiver. At the end the window writes a status line, offers the folder
 * for a finished download and closes itself, which also frees it.
 */
#include "ui/dcc/TDCCSendForm.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/channel/DisplayEncoding.h"
#include "core/channel/LineStore.h"
#include "core/dcc/DccFileName.h"
#include "core/dcc/DownloadOffer.h"
#include "core/dcc/ReceivePolicy.h"
#include "core/dcc/TransferTexts.h"
#include "core/irc/IgnoreList.h"
#include "core/platform/Cp949.h"
#include "core/platform/Prompter.h"

namespace quib {

namespace {
// Plain-text format stops Qt from reading peer-supplied text as rich text.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);  // file names and nicks come from the peer
    return label;
}
}  // namespace

// context_ copies the Context, whose members are references, so the server, lists, paths and
// prompter must outlive this window.
TDCCSendForm::TDCCSendForm(const Context& context, int32_t connectionId, Direction direction,
                           std::unique_ptr<TransferClock> clock)
    : QWidget(nullptr, Qt::Window), context_(context) {
    setObjectName(QStringLiteral("DCCSendForm"));
    setWindowTitle(direction == Direction::Send ? QStringLiteral("Quib DCC파일 전송")
                                                : QStringLiteral("Quib DCC파일 받기"));
    // Because close() frees the window, code that may run after a close has to check a QPointer
    // first, as the SaveAs branch does.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(368, 232);

    SRFlag = makeLabel(this, "SRFlag", QStringLiteral("Send Or Recv~"));
    QFont bold = SRFlag->font();
    bold.setBold(true);
    SRFlag->setFont(bold);
    Label1 = makeLabel(this, "Label1", QStringLiteral("파일이름 : "));
    LabelFileName = makeLabel(this, "LabelFileName", {});
    Label2 = makeLabel(this, "Label2", QStringLiteral("파일크기 : "));
    LabelFileSize = makeLabel(this, "LabelFileSize", {});
    Label3 = makeLabel(this, "Label3", QStringLiteral("파일저장위치 :"));
    LabelSavePlace = makeLabel(this, "LabelSavePlace", {});
    Label4 = makeLabel(this, "Label4", QStringLiteral("파일을 보내는/받는사람 :"));
    LabelNickName = makeLabel(this, "LabelNickName", {});
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Label5 = makeLabel(this, "Label5", QStringLiteral("용량 :"));
    LabelFileNowSize = makeLabel(this, "LabelFileNowSize", {});
    Label6 = makeLabel(this, "Label6", QStringLiteral("남은시간 :"));
    LabelTimeRemain = makeLabel(this, "LabelTimeRemain", {});
    Label8 = makeLabel(this, "Label8", QStringLiteral("전송속도 :"));
    LabelTransferRate = makeLabel(this, "LabelTransferRate", {});
    Label9 = makeLabel(this, "Label9", {});
    LabelStatus = makeLabel(this, "LabelStatus", QStringLiteral("상대방의 응답을 기다리는중..."));
    TransferCalcel = new QPushButton(QStringLiteral("전송중지"), this);
    TransferCalcel->setObjectName(QStringLiteral("TransferCalcel"));
    Button1 = new QPushButton(QStringLiteral("다운로드폴더 열기"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enabled only in showReceiving, and only once a target path exists; a sending window never
    // enables it.
    Button1->setEnabled(false);
    // Long paths must not widen the fixed window.
    for (QLabel* value : {LabelFileName, LabelSavePlace, LabelNickName})
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    int row = 0;
    // Rows 0 to 3 hold these pairs, the progress bar takes row 4 across both columns, and rows 5
    // to 8 hold the second group.
    for (auto [caption, value] : {std::pair{Label1, LabelFileName},
                                  {Label2, LabelFileSize},
                                  {Label3, LabelSavePlace},
                                  {Label4, LabelNickName}}) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row++, 1);
    }
    grid->addWidget(ProgressBar1, row++, 0, 1, 2);
    for (auto [caption, value] : {std::pair{Label5, LabelFileNowSize},
                                  {Label6, LabelTimeRemain},
                                  {Label8, LabelTransferRate},
                                  {Label9, LabelStatus}}) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row++, 1);
    }
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(TransferCalcel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(SRFlag);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(TransferCalcel, &QPushButton::clicked, this, [this] { TransferCalcelClick(); });
    // LabelSavePlace holds an absolute folder path, or is empty if showReceiving never set it.
    connect(Button1, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(LabelSavePlace->text()));
    });
    // Single shot: each drawing restarts the timer. When it fires, only pending progress is drawn,
    // and the timer then stays stopped until the next change.
    labelPace_.setSingleShot(true);
    labelPace_.setInterval(kLabelIntervalMs);
    connect(&labelPace_, &QTimer::timeout, this, [this] {
        if (progressDirty_) showProgress();
    });

    const DccTransfer::Context engineContext{context.server, context.connections};
    if (direction == Direction::Send) {
        auto sender = std::make_unique<DccSender>(engineContext, connectionId, *this, kFilePorts,
                                                  std::move(clock));
        // The typed pointer is taken before the unique_ptr is moved into transfer_, which leaves
        // that unique_ptr empty.
        sender_ = sender.get();
        transfer_ = std::move(sender);
    } else {
        auto receiver =
            std::make_unique<DccReceiver>(engineContext, connectionId, *this, std::move(clock));
        receiver_ = receiver.get();
        transfer_ = std::move(receiver);
    }
}

// The prompt is deleted first, and the engine is reset in the body, so both go before the QWidget
// base destructor deletes the remaining children. data() is null when the prompt is already gone,
// and deleting null does nothing.
TDCCSendForm::~TDCCSendForm() {
    delete howTo_.data();
    transfer_.reset();  // closes the sockets and the file, removes the record
}

// The label shows the full path, while the title and the closing line use only the file name. The
// save-location row is hidden because nothing is saved when sending.
void TDCCSendForm::showSending(const std::string& path, uint64_t size,
                               const std::string& peerNick) {
    setWindowTitle(QStringLiteral("Quib DCC파일 전송 - %1: %2")
                       .arg(cp949::toUnicode(peerNick), QFileInfo(cp949::toUnicode(path)).fileName()));
    SRFlag->setText(QStringLiteral("DCC 파일업로드"));
    Label4->setText(QStringLiteral("받는사람 : "));
    Label3->hide();
    LabelSavePlace->hide();
    LabelNickName->setText(cp949::toUnicode(peerNick));
    LabelFileName->setText(cp949::toUnicode(path));
    LabelFileName->setToolTip(cp949::toUnicode(path));
    LabelFileSize->setText(cp949::toUnicode(transferSizeText(size)));
    Label5->setText(QStringLiteral("보낸용량 : "));
    shownName_ = QFileInfo(cp949::toUnicode(path)).fileName();
    shownNick_ = cp949::toUnicode(peerNick);
    shownSize_ = size;
}

// The save folder and the open-folder button are set only if the receiver already has a target
// path.
void TDCCSendForm::showReceiving(const std::string& fileName, uint64_t size,
                                 const std::string& peerNick) {
    SRFlag->setText(QStringLiteral("DCC 파일 다운로드"));
    setWindowTitle(QStringLiteral("Quib DCC파일 받기 - %1: %2")
                       .arg(cp949::toUnicode(peerNick), receivedNameText(fileName)));
    LabelFileName->setText(receivedNameText(fileName));
    LabelFileSize->setText(cp949::toUnicode(transferSizeText(size)));
    Label4->setText(QStringLiteral("보낸사람"));
    LabelNickName->setText(cp949::toUnicode(peerNick));
    Label5->setText(QStringLiteral("받은용량"));
    shownName_ = receivedNameText(fileName);
    shownNick_ = cp949::toUnicode(peerNick);
    shownSize_ = size;
    if (receiver_ && !receiver_->targetPath().isEmpty()) {
        const QString folder = QFileInfo(receiver_->targetPath()).absolutePath();
        LabelSavePlace->setText(folder);
        LabelSavePlace->setToolTip(receiver_->targetPath());
        Button1->setEnabled(true);
    }
    // The prompt has been answered once the peer is reached.
    if (howTo_) howTo_->dismiss();
}

// Each state replaces the status text. The other effects happen only on the first Transferring or
// the first Rejected.
void TDCCSendForm::stateChanged(TransferState state) {
    switch (state) {
        case TransferState::Waiting:
            LabelStatus->setText(QStringLiteral("상대방의 응답을 기다리는중..."));
            break;
        case TransferState::WaitingResume:
            LabelStatus->setText(QStringLiteral("이어받기 승인을 기다리는중..."));
            break;
        case TransferState::Transferring:
            LabelStatus->setText(QStringLiteral("전송중"));
            // The elapsed clock starts on the first Transferring and is never restarted, so the
            // completion line counts from the start of the data.
            if (!running_.isValid()) running_.start();
            break;
        case TransferState::Disconnected:
            LabelStatus->setText(QStringLiteral("연결끊김"));
            break;
        case TransferState::Rejected:
            LabelStatus->setText(QStringLiteral("상대가 거절했습니다"));
            // rejectionNoted_ keeps a repeated Rejected from writing a second line.
            if (!rejectionNoted_)
                noteInStatus(QStringLiteral("*** %1 님이 파일 %2 받기를 거절했습니다.")
                                 .arg(shownNick_, shownName_));
            rejectionNoted_ = true;
            break;
    }
}

// The latest values are always stored. Example: updates at 0, 30 and 60 ms are handled as follows:
// 0 is drawn and the timer starts, 30 and 60 only mark dirty, and at 100 ms the values from 60 are
// drawn.
void TDCCSendForm::progressChanged(uint64_t count, uint64_t total) {
    count_ = count;
    total_ = total;
    progressDirty_ = true;
    if (!labelPace_.isActive()) showProgress();
}

void TDCCSendForm::showProgress() {
    progressDirty_ = false;
    LabelFileNowSize->setText(cp949::toUnicode(transferSizeText(count_)));
    const int percent = transferPercent(count_, total_);
    ProgressBar1->setValue(percent);
    ProgressBar1->setToolTip(QStringLiteral("진행률 : %1%").arg(percent));
    // Restarting here means every drawing, whether direct or from the timer, opens a new rest
    // interval.
    labelPace_.start();
}

void TDCCSendForm::rateChanged(const std::string& rate, const std::string& timeLeft) {
    LabelTransferRate->setText(cp949::toUnicode(rate));
    LabelTimeRemain->setText(cp949::toUnicode(timeLeft));
}

// The offering nick is kept because the ignore toggle and ignore-for-a-minute act on it after the
// offer object is gone. The prompt is a child of this window and starts with the nick's current
// ignore state.
void TDCCSendForm::askHowToReceive(const DownloadOffer& offer) {
    offeredNick_ = offer.peerNick;
    howTo_ = new TDCCHowToForm(offer, context_.ignoreList.ignoredForever(offer.peerNick), this);
    connect(howTo_, &TDCCHowToForm::answered, this, [this](int choice) { answerPrompt(choice); });
    connect(howTo_, &TDCCHowToForm::ignoreForeverToggled, this,
            [this](bool on) { context_.ignoreList.setIgnoredForever(offeredNick_, on); });
    // Shown without the keyboard: an Enter meant for a channel must not answer the prompt.
    howTo_->setAttribute(Qt::WA_ShowWithoutActivating);
    howTo_->show();
}

void TDCCSendForm::showProblem(const std::string& text, const std::string& caption) {
    context_.prompter.message(this, text, caption);
}

// Only a receiving window acts on answers. The don't-ask-again box counts only for Resume and
// Overwrite, where it stores an ExistingFile choice in the app paths.
void TDCCSendForm::answerPrompt(int choice) {
    using Choice = TDCCHowToForm::Choice;
    if (!receiver_) return;
    const bool remember = howTo_ && howTo_->dontAskAgain();
    switch (Choice(choice)) {
        case Choice::Receive:
            if (howTo_) howTo_->dismiss();
            receiver_->receiveNew();
            break;
        case Choice::Resume:
        case Choice::Overwrite:
            if (remember)
                rememberExistingFile(context_.paths, choice == int(Choice::Resume)
                                                         ? ExistingFile::Resume
                                                         : ExistingFile::Overwrite);
            if (howTo_) howTo_->dismiss();
            if (choice == int(Choice::Resume))
                receiver_->receiveResuming();
            else
                receiver_->receiveOverwriting();
            break;
        case Choice::SaveAs: {
            // The chooser is modal: the time-out may end the transfer and free this window
            // while it is open.
            QPointer<TDCCSendForm> self(this);
            // chosen is empty when the user cancels the chooser.
            const auto chosen = context_.prompter.chooseSaveFile(
                howTo_.data(), cp949::fromUtf8("다른이름으로 저장"),
                howTo_ ? howTo_->suggestedPath() : QString());
            // While the chooser was open, the window may have been freed or the transfer may have
            // ended, so each is checked before the receiver is used.
            if (!self || transfer_->ended() || !chosen) return;  // the prompt stays open
            if (howTo_) howTo_->dismiss();
            receiver_->receiveAs(*chosen);
            break;
        }
        case Choice::IgnoreForAMinute:
            // Falls through, so ignoring for a minute also declines this offer.
            context_.ignoreList.ignoreForAMinute(offeredNick_);
            [[fallthrough]];
        case Choice::Decline:
            if (howTo_) howTo_->dismiss();
            receiver_->decline();
            break;
    }
}

// Pending progress is drawn first and the timer stopped, so no timeout fires into a closing
// window. close() passes through closeEvent, which cancels or declines only if the engine says the
// transfer has not ended.
void TDCCSendForm::transferEnded(TransferEnd end) {
    if (progressDirty_) showProgress();
    labelPace_.stop();
    if (howTo_) howTo_->dismiss();
    noteEnd(end);
    if (end == TransferEnd::Completed && receiver_) offerFolder();
    close();
}

// With no status log the line is dropped. Each line is sent with CRLF added.
void TDCCSendForm::noteInStatus(const QString& text) {
    // A file name from a UTF-8 network may hold characters CP949 lacks; the line keeps them.
    if (context_.statusLog)
        context_.statusLog->appendDisplayLine(DisplayEncoding::toShownBytes(text) + "\r\n");
}

// Declined and Rejected add no line here; a rejection was already noted when the state changed.
void TDCCSendForm::noteEnd(TransferEnd end) {
    const QString what = receiver_ ? QStringLiteral("받기") : QStringLiteral("보내기");
    const QString size = cp949::toUnicode(transferSizeText(shownSize_)).trimmed();
    switch (end) {
        case TransferEnd::Completed: {
            // Whole seconds by integer division: 2500 ms gives 2. If Transferring was never
            // reported, the clock is invalid and the count is 0.
            const uint64_t seconds = running_.isValid() ? uint64_t(running_.elapsed() / 1000) : 0;
            QString line = QStringLiteral("*** 전송 완료: %1 (%2, %3초)")
                               .arg(shownName_, size)
                               .arg(seconds);
            if (receiver_) line += QStringLiteral(" - 저장된 곳: ") + receiver_->targetPath();
            noteInStatus(line);
            break;
        }
        case TransferEnd::Disconnected:
            // Shows the full size and how much had moved when the connection dropped.
            noteInStatus(QStringLiteral("*** 전송 실패: %1 (%2 님과의 연결이 끊어졌습니다, %3 중 %4)")
                             .arg(shownName_, shownNick_, size,
                                  cp949::toUnicode(transferSizeText(count_)).trimmed()));
            break;
        case TransferEnd::TimedOut:
            noteInStatus(QStringLiteral("*** 전송 실패: %1 (%2 님이 응답하지 않습니다)")
                             .arg(shownName_, shownNick_));
            break;
        case TransferEnd::Failed:
            noteInStatus(QStringLiteral("*** 전송 실패: %1").arg(shownName_));
            break;
        case TransferEnd::Cancelled:
            noteInStatus(QStringLiteral("*** 파일 %1 중지: %2").arg(what, shownName_));
            break;
        case TransferEnd::Declined:
        case TransferEnd::Rejected:
            break;
    }
}

// The box has no parent, is not modal, deletes itself on close and does not quit the program. It
// therefore outlives this form, which closes right after, and the folder is captured by value for
// the same reason.
void TDCCSendForm::offerFolder() {
    const QString path = receiver_->targetPath();
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("받기 완료 - %1").arg(shownName_),
                                QStringLiteral("%1 님이 보낸 파일을 다 받았습니다.\n%2")
                                    .arg(shownNick_, path),
                                QMessageBox::NoButton, nullptr);
    box->setObjectName(QStringLiteral("DownloadDone"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setModal(false);
    QPushButton* open = box->addButton(QStringLiteral("폴더 열기"), QMessageBox::AcceptRole);
    open->setObjectName(QStringLiteral("OpenFolder"));
    box->addButton(QStringLiteral("닫기"), QMessageBox::RejectRole);
    const QString folder = QFileInfo(path).absolutePath();
    connect(open, &QPushButton::clicked, box,
            [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    box->show();
}

// Outside the existing case, the button asks the engine to cancel; the window then closes when the
// engine reports the end.
void TDCCSendForm::TransferCalcelClick() {
    // A refused offer is over but its window stays: the button closes it.
    if (transfer_->ended())
        close();
    else
        transfer_->cancel();
}

void TDCCSendForm::closeEvent(QCloseEvent* event) {
    // Closed by the user (title bar): the transfer stops like with 전송중지; an offer still
    // being asked about is refused, as with the prompt's own close box.
    if (!transfer_->ended()) {
        if (receiver_ && howTo_ && howTo_->isVisible())
            receiver_->decline();
        else
            transfer_->cancel();
    }
    // The close always goes ahead; any stop has already been asked of the engine above.
    event->accept();
}

}  // namespace quib
