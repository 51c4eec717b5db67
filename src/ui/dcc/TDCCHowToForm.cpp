#include "ui/dcc/TDCCHowToForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dcc/DccFileName.h"
#include "core/dcc/TransferTexts.h"
#include "core/platform/Cp949.h"
#include "ui/dcc/DccIgnoreBox.h"
#include "ui/platform/Colours.h"

namespace quib {

namespace {
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);  // names and nicks come from the peer
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

void warn(QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // Maroon, or a light red where maroon does not read (a dark desktop).
    setTextColour(label, {QColor(0x80, 0, 0), QColor(255, 120, 120)});
    label->setWordWrap(true);
}
}  // namespace

TDCCHowToForm::TDCCHowToForm(const DownloadOffer& offer, bool ignoredForever,
                             QWidget* transferWindow)
    : QDialog(transferWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("DCCHowToForm"));
    setWindowTitle(QStringLiteral("파일 받기 - %1: %2")
                       .arg(cp949::toUnicode(offer.peerNick), receivedNameText(offer.fileName)));
    setFont(QFont(QStringLiteral("굴림체"), 9));
    setFixedSize(380, 359);
    suggestedPath_ = receivedFilePath(offer.downloadDir, offer.fileName);

    GroupBox2 = new QGroupBox(QStringLiteral("DCC파일전송"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Label5 =
        makeLabel(GroupBox2, "Label5",
                  QStringLiteral("경고 : 모르는 사람이나 믿을 수 없는 사람에게 파일을 받을때는 "
                                 "항상 주의하세요. 바이러스나 백도어(Back Door)등의 컴퓨터 "
                                 "시스템을 파괴하는 프로그램이거나, 정신공격, *-_-* 등의 나쁜 "
                                 "자료일 수 있습니다."));
    warn(Label5);
    const QString nick = cp949::toUnicode(offer.peerNick);
    Panel2 = makeLabel(GroupBox2, "Panel2", nick + QStringLiteral("님이 파일을 보내려고 합니다."));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setAlignment(Qt::AlignCenter);

    Panel3 = new QFrame(GroupBox2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Label3 = makeLabel(Panel3, "Label3", QStringLiteral("보내는사람의 닉네임: ") + nick);
    // A passive offer's address is only a placeholder: the peer connects to us instead.
    Label4 = makeLabel(Panel3, "Label4",
                       offer.passive ? QStringLiteral("수동 DCC: 상대방이 이쪽으로 접속합니다")
                                     : QStringLiteral("보내는사람의 IP주소: ") +
                                           cp949::toUnicode(offer.peerAddress));
    NewName = makeLabel(Panel3, "NewName",
                        QStringLiteral("파일이름: ") + receivedNameText(offer.fileName));
    NewSizeMade =
        makeLabel(Panel3, "NewSizeMade",
                  QStringLiteral("용량: ") + cp949::toUnicode(transferSizeText(offer.size)));
    auto* panel3Layout = new QVBoxLayout(Panel3);
    panel3Layout->setContentsMargins(4, 2, 4, 2);
    panel3Layout->setSpacing(1);
    for (QLabel* l : {Label3, Label4, NewName, NewSizeMade}) {
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        panel3Layout->addWidget(l);
    }

    Already = new QFrame(GroupBox2);
    Already->setObjectName(QStringLiteral("Already"));
    Label1 = makeLabel(Already, "Label1",
                       QStringLiteral("주의 - 파일이 이미 다운로드 폴더에 존재합니다."));
    warn(Label1);
    Label6 = makeLabel(Already, "Label6", QStringLiteral("원래 있던파일:"));
    OriginalName = makeLabel(Already, "OriginalName", QStringLiteral("파일이름"));
    OriginalSizeMade = makeLabel(Already, "OriginalSizeMade", QStringLiteral("용량과 생성일시"));
    if (offer.exists) {
        OriginalName->setText(receivedNameText(offer.fileName));
        OriginalSizeMade->setText(
            cp949::toUnicode(transferSizeText(offer.existingSize)) + QStringLiteral(", ") +
            offer.existingTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    auto* alreadyLayout = new QGridLayout(Already);
    alreadyLayout->setContentsMargins(4, 2, 4, 2);
    alreadyLayout->setVerticalSpacing(1);
    alreadyLayout->addWidget(Label1, 0, 0, 1, 2);
    alreadyLayout->addWidget(Label6, 1, 0, 2, 1, Qt::AlignTop);
    alreadyLayout->addWidget(OriginalName, 1, 1);
    alreadyLayout->addWidget(OriginalSizeMade, 2, 1);
    alreadyLayout->setColumnStretch(1, 1);
    OriginalName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Already->setVisible(offer.exists);

    Label9 = makeLabel(GroupBox2, "Label9", QStringLiteral("어떻게 할까요?"));
    Receive = makeButton(GroupBox2, "Receive", QStringLiteral("받기"));
    Resume = makeButton(GroupBox2, "Resume", QStringLiteral("이어받기"));
    Resume->setEnabled(offer.exists);
    Overwrite = makeButton(GroupBox2, "Overwrite", QStringLiteral("덮어쓰기"));
    OkOrSaveAs = makeButton(GroupBox2, "OkOrSaveAs", QStringLiteral("다른이름으로 저장"));
    CheckBox2 = new QCheckBox(QStringLiteral("다음부터 묻지 않음"), GroupBox2);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    // A new name has nothing to resume or overwrite, and nothing to remember for next time:
    // "don't ask again" only ever chose between resuming and overwriting.
    Receive->setVisible(!offer.exists);
    Resume->setVisible(offer.exists);
    Overwrite->setVisible(offer.exists);
    CheckBox2->setVisible(offer.exists);
    QPushButton* byDefault = OkOrSaveAs;
    if (!offer.exists)
        byDefault = Receive;
    else if (offer.existingFile == ExistingFile::Resume)
        byDefault = Resume;
    else if (offer.existingFile == ExistingFile::Overwrite)
        byDefault = Overwrite;
    byDefault->setDefault(true);
    byDefault->setFocus();
    Decline = makeButton(GroupBox2, "Decline", QStringLiteral("취소 - 파일을 받지 않음"));

    auto* choices = new QHBoxLayout;
    choices->addWidget(Receive);
    choices->addWidget(Resume);
    choices->addWidget(Overwrite);
    choices->addWidget(OkOrSaveAs);
    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(CheckBox2);
    lastRow->addStretch();
    lastRow->addWidget(Decline);
    auto* group2Layout = new QVBoxLayout(GroupBox2);
    group2Layout->setContentsMargins(6, 4, 6, 4);
    group2Layout->setSpacing(3);
    group2Layout->addWidget(Label5);
    group2Layout->addWidget(Panel2);
    group2Layout->addWidget(Panel3);
    group2Layout->addWidget(Already);
    group2Layout->addStretch();
    group2Layout->addWidget(Label9);
    group2Layout->addLayout(choices);
    group2Layout->addLayout(lastRow);

    const DccIgnoreBox ignore = makeDccIgnoreBox(
        this, QStringLiteral("1분동안 이사람이 보내는 DCC 파일전송을 무시함."), ignoredForever);
    GroupBox1 = ignore.group;
    Button1 = ignore.forAMinute;
    CheckBox1 = ignore.forEver;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(GroupBox2, 1);
    layout->addWidget(GroupBox1);
    // 380 by 359 is the prompt's size, but with the existing file shown the wrapped warning
    // and the offer's lines need more height in the Korean fonts we map 굴림체 to: grow
    // downwards rather than squeeze them over each other.
    const int needed =
        layout->hasHeightForWidth() ? layout->heightForWidth(width()) : layout->sizeHint().height();
    if (needed > height()) setFixedSize(width(), needed);

    connect(Receive, &QPushButton::clicked, this, [this] { choose(Choice::Receive); });
    connect(Resume, &QPushButton::clicked, this, [this] { choose(Choice::Resume); });
    connect(Overwrite, &QPushButton::clicked, this, [this] { choose(Choice::Overwrite); });
    connect(OkOrSaveAs, &QPushButton::clicked, this, [this] { choose(Choice::SaveAs); });
    connect(Decline, &QPushButton::clicked, this, [this] { choose(Choice::Decline); });
    connect(Button1, &QPushButton::clicked, this, [this] { choose(Choice::IgnoreForAMinute); });
    connect(CheckBox1, &QCheckBox::toggled, this, &TDCCHowToForm::ignoreForeverToggled);
}

bool TDCCHowToForm::dontAskAgain() const {
    return CheckBox2->isChecked();
}

void TDCCHowToForm::choose(Choice choice) {
    if (done_) return;
    // Saving under another name may still be cancelled in the chooser: the prompt stays.
    if (choice != Choice::SaveAs) done_ = true;
    emit answered(int(choice));
}

void TDCCHowToForm::dismiss() {
    done_ = true;
    close();
}

void TDCCHowToForm::closeEvent(QCloseEvent* event) {
    if (!done_) {
        done_ = true;
        emit answered(int(Choice::Decline));
    }
    event->accept();
}

void TDCCHowToForm::reject() {
    close();
}

}  // namespace quib
