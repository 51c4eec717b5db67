/*
 * Runs the main connect dialog. It loads the connection profile and the program options from the
 * MyInfo section of the settings file into widgets, and writes them back. The constructor builds
 * the widgets and then triggers OnCreateAct, which reads the settings, servers.ini and the SASL
 * secret into both the widgets and the shared ConnectionProfile. The connect, save-and-close and
 * saved-profile paths each copy the chosen server's fields from servers.ini, and the identity from
 * the edit boxes, into the profile. Save then carries the option widgets into the profile and the
 * settings file. The server drop-down is sorted by name, each item is identified by its section
 * name, and the user ID and invisible mode go through TConnectFormAdv.
 */
#include "ui/setup/TIrcConnectForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/channel/QuietEvents.h"
#include "core/dcc/ReceivePolicy.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Autostart.h"
#include "core/platform/Cp949.h"
#include "core/platform/HostLookup.h"
#include "core/platform/IniFile.h"
#include "core/platform/Prompter.h"
#include "core/platform/SecretStore.h"
#include "core/setup/ConnectionProfile.h"
#include "core/setup/ServerList.h"
#include "ui/platform/Controls.h"
#include "ui/platform/PaneFont.h"
#include "ui/setup/TAddServer.h"
#include "ui/setup/TConnectFormAdv.h"

namespace quib {

namespace {

// Every setting this dialog reads and writes lives under this section of the settings file.
constexpr std::string_view kMyInfo = "MyInfo";

// A line count from the file; one out of the dialog's range (hand-edited, or from a
// newer version) is brought into it.
int readLineCount(const IniFile& settings, std::string_view key, int fallback) {
    // A missing key gives the fallback, which is clamped as well. A stored value below
    // kMinScrollbackLines becomes kMinScrollbackLines, and one above the maximum becomes
    // kMaxScrollbackLines, so the spin boxes always accept what is loaded.
    return std::clamp(settings.readInteger(kMyInfo, key, fallback),
                      ConnectionProfile::kMinScrollbackLines,
                      ConnectionProfile::kMaxScrollbackLines);
}
// "a, b ,c" as the words a, b and c: spaces around each dropped, empty ones left out.
std::vector<std::string> splitHighlightWords(const std::string& text) {
    // Trace for "a, b ,c": comma 1 gives "a", comma 5 gives " b " trimmed to "b", and no further
    // comma makes comma equal to the size (7), giving "c". Then at becomes 8 and the loop ends.
    std::vector<std::string> words;
    size_t at = 0;
    // Using <= means the text after the last comma is still read. Empty text yields one empty
    // piece, which is dropped, so the result is an empty vector.
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        std::string word = text.substr(at, comma - at);
        const size_t first = word.find_first_not_of(' ');
        // Only spaces are trimmed. A piece made only of spaces gives npos and is skipped, so
        // "a,,b" and "a, ,b" both give a and b, and a trailing comma adds nothing.
        if (first != std::string::npos)
            words.push_back(word.substr(first, word.find_last_not_of(' ') - first + 1));
        at = comma + 1;
    }
    return words;
}

std::string joinHighlightWords(const std::vector<std::string>& words) {
    std::string text;
    // Words are joined with ", ", so {"a","b","c"} gives "a, b, c", which splitHighlightWords
    // turns back into the same three words.
    for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
    return text;
}
// The name the SASL password is kept under in the keyring (or its file).
const QString kSaslPasswordKey = QStringLiteral("sasl-password");

QFont paneFont(const FontChoice& choice) {
    // A size of zero or less falls back to 10 points.
    QFont font(choice.family);
    font.setPointSize(choice.pointSize > 0 ? choice.pointSize : 10);
    return font;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

}  // namespace

TIrcConnectForm::TIrcConnectForm(ConnectionProfile& profile, const AppPaths& paths,
                                 Prompter& prompter, StartConnectFn startConnect, QWidget* parent)
    : QDialog(parent),
      profile_(profile),
      paths_(paths),
      prompter_(prompter),
      startConnect_(std::move(startConnect)) {
    setObjectName(QStringLiteral("IrcConnectForm"));
    setWindowTitle(QStringLiteral("서버 접속"));
    QFont dialogFont(QStringLiteral("굴림"));
    dialogFont.setPixelSize(12);
    setFont(dialogFont);
    buildControls();
    // This must come after buildControls, because OnCreateActExecute writes into the widgets built
    // there.
    OnCreateAct->trigger();
}

TIrcConnectForm::~TIrcConnectForm() = default;

void TIrcConnectForm::buildControls() {
    // OK and SaveAndExit trigger DoConnectAct and DoCloseAct. Only the constructor triggers
    // OnCreateAct.
    DoConnectAct = new QAction(QStringLiteral("서버에 접속하기"), this);
    DoConnectAct->setObjectName(QStringLiteral("DoConnectAct"));
    connect(DoConnectAct, &QAction::triggered, this, &TIrcConnectForm::DoConnectActExecute);
    OnCreateAct = new QAction(this);
    OnCreateAct->setObjectName(QStringLiteral("OnCreateAct"));
    connect(OnCreateAct, &QAction::triggered, this, &TIrcConnectForm::OnCreateActExecute);
    DoCloseAct = new QAction(QStringLiteral("닫기"), this);
    DoCloseAct->setObjectName(QStringLiteral("DoCloseAct"));
    connect(DoCloseAct, &QAction::triggered, this, &TIrcConnectForm::DoCloseActExecute);

    // Identity and server, on the left.
    ConnectFormServer = makeLabel(this, "ConnectFormServer", QStringLiteral("서버"));
    // Each item carries its section name as data (see refillServerList), so the current item
    // identifies a server whatever the sorting.
    ServerList = new QComboBox(this);
    ServerList->setObjectName(QStringLiteral("ServerList"));
    ServerList->setMinimumWidth(200);
    ConnectFormNick = makeLabel(this, "ConnectFormNick", QStringLiteral("닉네임"));
    ConnectEditNick = new QLineEdit(this);
    ConnectEditNick->setObjectName(QStringLiteral("ConnectEditNick"));
    ConnectFormAltNick = makeLabel(this, "ConnectFormAltNick", QStringLiteral("다른닉네임"));
    ConnectEditAltNick = new QLineEdit(this);
    ConnectEditAltNick->setObjectName(QStringLiteral("ConnectEditAltNick"));
    ConnectFormRealName = makeLabel(this, "ConnectFormRealName", QStringLiteral("실제이름"));
    ConnectEditName = new QLineEdit(this);
    ConnectEditName->setObjectName(QStringLiteral("ConnectEditName"));
    AdvOption = makeButton(this, "AdvOption", QStringLiteral("고급옵션"));
    connect(AdvOption, &QPushButton::clicked, this, &TIrcConnectForm::AdvOptionClick);

    auto* identity = new QGridLayout;
    identity->addWidget(ConnectFormServer, 0, 0);
    AddServer = makeButton(this, "AddServer", QStringLiteral("서버 추가"));
    connect(AddServer, &QPushButton::clicked, this, &TIrcConnectForm::AddServerClick);
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(ServerList, 1);
    serverRow->addWidget(AddServer);
    identity->addLayout(serverRow, 0, 1);
    identity->addWidget(ConnectFormNick, 1, 0);
    identity->addWidget(ConnectEditNick, 1, 1);
    identity->addWidget(ConnectFormAltNick, 2, 0);
    identity->addWidget(ConnectEditAltNick, 2, 1);
    identity->addWidget(ConnectFormRealName, 3, 0);
    identity->addWidget(ConnectEditName, 3, 1);
    SaslAccountLabel = makeLabel(this, "SaslAccountLabel", QStringLiteral("계정"));
    SaslAccount = new QLineEdit(this);
    SaslAccount->setObjectName(QStringLiteral("SaslAccount"));
    SaslAccount->setPlaceholderText(QStringLiteral("서버 계정 (SASL, 없으면 비워 두기)"));
    SaslPasswordLabel = makeLabel(this, "SaslPasswordLabel", QStringLiteral("계정 암호"));
    SaslPassword = new QLineEdit(this);
    SaslPassword->setObjectName(QStringLiteral("SaslPassword"));
    SaslPassword->setEchoMode(QLineEdit::Password);
    SaslPassword->setToolTip(
        QStringLiteral("데스크톱 키링에 저장합니다. 키링이 없으면 설정 폴더의 파일(본인만 "
                       "읽기)에 저장합니다."));
    SaslRequired = new QCheckBox(QStringLiteral("인증 실패시 접속 끊기"), this);
    SaslRequired->setObjectName(QStringLiteral("SaslRequired"));
    identity->addWidget(SaslAccountLabel, 4, 0);
    identity->addWidget(SaslAccount, 4, 1);
    identity->addWidget(SaslPasswordLabel, 5, 0);
    identity->addWidget(SaslPassword, 5, 1);
    identity->addWidget(SaslRequired, 6, 1);
    // The identity grid has seven field rows (server, three names, account, password and the
    // checkbox), with the advanced button at row 7. Column 1 takes the extra width.
    identity->addWidget(AdvOption, 7, 1, Qt::AlignRight);
    identity->setColumnStretch(1, 1);

    // The two-line caption names both effects of the button: connecting and saving the settings.
    OK = makeButton(this, "OK", QStringLiteral("접속시작\n(설정도 저장)"));
    QFont okFont = OK->font();
    okFont.setBold(true);
    okFont.setPixelSize(19);
    OK->setFont(okFont);
    OK->setMinimumHeight(48);
    OK->setToolTip(DoConnectAct->text());
    OK->setDefault(true);
    // The click goes through the action, so DoConnectActExecute is the single path for connecting
    // from this dialog.
    connect(OK, &QPushButton::clicked, DoConnectAct, &QAction::trigger);
    SaveAndExit = makeButton(this, "SaveAndExit", QStringLiteral("확인(설정 저장하고 닫기)"));
    connect(SaveAndExit, &QPushButton::clicked, DoCloseAct, &QAction::trigger);
    NoSaveExit = makeButton(this, "NoSaveExit", QStringLiteral("취소(저장 안하고 닫기)"));
    connect(NoSaveExit, &QPushButton::clicked, this, &TIrcConnectForm::NoSaveExitClick);

    auto* closeButtons = new QHBoxLayout;
    closeButtons->addWidget(SaveAndExit);
    closeButtons->addWidget(NoSaveExit);

    auto* left = new QVBoxLayout;
    left->addLayout(identity);
    left->addStretch(1);
    left->addWidget(OK);
    left->addLayout(closeButtons);

    // Program options, on the right.
    AutoStart = new QGroupBox(QStringLiteral("Quib설정"), this);
    AutoStart->setObjectName(QStringLiteral("AutoStart"));
    Panel1 = new QWidget(AutoStart);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1 = makeLabel(Panel1, "Label1", QStringLiteral("파일 다운로드 폴더 :"));
    Download = makeLabel(Panel1, "Download", QString());
    Download->setWordWrap(true);
    Download->setMinimumWidth(220);
    auto* panel1Layout = new QVBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    panel1Layout->addWidget(Label1);
    panel1Layout->addWidget(Download);
    Button1 = makeButton(AutoStart, "Button1", QStringLiteral("다운로드 폴더 변경하기"));
    connect(Button1, &QPushButton::clicked, this, &TIrcConnectForm::Button1Click);
    Button4 = makeButton(AutoStart, "Button4", QStringLiteral("폴더열기"));
    Label2 = makeLabel(AutoStart, "Label2", QStringLiteral("같은이름의 파일이 이미 있으면 :"));
    FileResume = new QComboBox(AutoStart);
    FileResume->setObjectName(QStringLiteral("FileResume"));
    // The position of these three entries is the value stored as "Resume" by Save.
    // OnCreateActExecute sets the index from readReceivePolicy.
    FileResume->addItems({QStringLiteral("자동으로 이어받기"),
                          QStringLiteral("자동으로 덮어 씌우기"),
                          QStringLiteral("뭘할지 물어보기(수동)")});
    Label3 = makeLabel(AutoStart, "Label3", QStringLiteral("메인 채팅창 글꼴 :"));
    Font = makeLabel(AutoStart, "Font", QStringLiteral("글꼴 :굴림체, 크기 :10"));
    Button3 = makeButton(AutoStart, "Button3", QStringLiteral("글꼴변경"));
    connect(Button3, &QPushButton::clicked, this, &TIrcConnectForm::Button3Click);
    CheckBox1 =
        new QCheckBox(QStringLiteral("로그인할 때 자동으로 Quib를 실행"), AutoStart);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setToolTip(QStringLiteral("데스크톱의 자동 시작 목록(autostart)에 Quib를 넣습니다."));
    CheckBox2 =
        new QCheckBox(QStringLiteral("채팅 내용을 텍스트 파일로 남기기(모든채널)"), AutoStart);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    ShowTime = new QCheckBox(QStringLiteral("시간 표시"), AutoStart);
    ShowTime->setObjectName(QStringLiteral("ShowTime"));
    ShowTime->setToolTip(QStringLiteral("채널과 개인대화 창의 줄마다 [시:분]을 붙입니다."));
    Notify = new QCheckBox(QStringLiteral("알림 표시"), AutoStart);
    Notify->setObjectName(QStringLiteral("Notify"));
    Notify->setToolTip(QStringLiteral(
        "보고 있지 않은 창에 내 닉네임이 불리거나 개인 메시지가 오면 바탕화면 알림을 띄웁니다."));
    DccAutoAccept = new QCheckBox(QStringLiteral("DCC 요청 자동 수락"), AutoStart);
    DccAutoAccept->setObjectName(QStringLiteral("DccAutoAccept"));
    DccAutoAccept->setToolTip(
        QStringLiteral("켜면 다른 사람이 보낸 DCC 채팅과 파일전송 요청에 묻지 않고 바로 "
                       "연결합니다."));
    DccPassive = new QCheckBox(QStringLiteral("방화벽 뒤에 있음 (수동 DCC)"), AutoStart);
    DccPassive->setObjectName(QStringLiteral("DccPassive"));
    DccPassive->setToolTip(
        QStringLiteral("켜면 DCC 요청을 받는 쪽이 포트를 열고 이쪽이 그리로 연결합니다. "
                       "공유기나 방화벽 때문에 밖에서 이 컴퓨터로 연결할 수 없을 때 씁니다."));
    Button2 = makeButton(AutoStart, "Button2", QStringLiteral("적용(설정 저장)"));
    ScrollbackLabel =
        makeLabel(AutoStart, "ScrollbackLabel", QStringLiteral("창마다 보관할 줄 수"));
    StatusScrollbackLabel =
        makeLabel(AutoStart, "StatusScrollbackLabel", QStringLiteral("상태창에 보관할 줄 수"));
    // Both scrollback boxes share the profile's range, a step of 10000, digit grouping and one
    // tip. The loop fills each member through its address, and the object names are set
    // afterwards.
    for (QSpinBox** box : {&ScrollbackLines, &StatusScrollbackLines}) {
        *box = new QSpinBox(AutoStart);
        (*box)->setRange(ConnectionProfile::kMinScrollbackLines,
                         ConnectionProfile::kMaxScrollbackLines);
        (*box)->setSingleStep(10000);
        (*box)->setGroupSeparatorShown(true);
        (*box)->setToolTip(
            QStringLiteral("이보다 오래된 줄은 창에서 지워집니다 (로그를 남기면 파일에는 남습니다)."));
    }
    ScrollbackLines->setObjectName(QStringLiteral("ScrollbackLines"));
    StatusScrollbackLines->setObjectName(QStringLiteral("StatusScrollbackLines"));
    HighlightLabel = makeLabel(AutoStart, "HighlightLabel", QStringLiteral("강조할 단어 :"));
    HighlightWords = new QLineEdit(AutoStart);
    HighlightWords->setObjectName(QStringLiteral("HighlightWords"));
    HighlightWords->setPlaceholderText(QStringLiteral("쉼표로 구분 (예: 민수, quib)"));
    HighlightWords->setToolTip(QStringLiteral(
        "닉네임처럼 이 단어가 나오는 줄을 강조하고 알림을 보냅니다."));
    MemberLinesLabel =
        makeLabel(AutoStart, "MemberLinesLabel", QStringLiteral("입장/퇴장 알림 :"));
    MemberLines = new QComboBox(AutoStart);
    MemberLines->setObjectName(QStringLiteral("MemberLines"));
    // The index of these three entries is both profile_.memberLines and the stored MemberLines
    // value.
    MemberLines->addItems({QStringLiteral("모두 보기"), QStringLiteral("최근 말한 사람만"),
                           QStringLiteral("숨기기")});
    MemberLines->setToolTip(QStringLiteral(
        "채널 창에 입장, 퇴장, 접속 끊김, 닉네임 변경을 어떻게 보일지 정합니다. "
        "'최근 말한 사람만'은 5분 안에 말한 사람의 것만 보입니다. 채널마다 채널 설정에서 "
        "따로 정할 수 있고, 로그 파일에는 모두 남습니다."));
    NickColors = new QCheckBox(QStringLiteral("닉네임마다 다른 색"), AutoStart);
    NickColors->setObjectName(QStringLiteral("NickColors"));
    NickColors->setToolTip(
        QStringLiteral("채널에서 다른 사람의 닉네임을 사람마다 정해진 색으로 보입니다."));
    DccAddressLabel = makeLabel(AutoStart, "DccAddressLabel", QStringLiteral("DCC 주소 :"));
    DccAddress = new QLineEdit(AutoStart);
    DccAddress->setObjectName(QStringLiteral("DccAddress"));
    DccAddress->setPlaceholderText(QStringLiteral("비우면 자동"));
    DccAddress->setToolTip(QStringLiteral(
        "공유기 뒤에 있을 때 DCC 요청에 실을 공인 IPv4 주소 (예: 203.0.113.5)"));
    DccPortLabel = makeLabel(AutoStart, "DccPortLabel", QStringLiteral("DCC 포트 :"));
    // At the minimum 0 the box shows "기본" instead of a number. 0 in both boxes means the program
    // picks the port.
    for (QSpinBox** box : {&DccPortFirst, &DccPortLast}) {
        *box = new QSpinBox(AutoStart);
        (*box)->setRange(0, 65535);
        (*box)->setSpecialValueText(QStringLiteral("기본"));
        (*box)->setToolTip(QStringLiteral("공유기에서 열어 둔 포트 범위 (기본: 프로그램이 정함)"));
    }
    DccPortFirst->setObjectName(QStringLiteral("DccPortFirst"));
    DccPortLast->setObjectName(QStringLiteral("DccPortLast"));

    auto* folderButtons = new QHBoxLayout;
    folderButtons->addWidget(Button1);
    folderButtons->addWidget(Button4);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(Font, 1);
    fontRow->addWidget(Button3);
    auto* options = new QVBoxLayout(AutoStart);
    options->addWidget(Panel1);
    options->addLayout(folderButtons);
    options->addSpacing(6);
    options->addWidget(Label2);
    options->addWidget(FileResume);
    options->addWidget(DccAutoAccept);
    options->addSpacing(6);
    options->addWidget(Label3);
    options->addLayout(fontRow);
    options->addSpacing(6);
    options->addWidget(CheckBox1);
    options->addWidget(CheckBox2);
    options->addWidget(ShowTime);
    auto* scrollbackRows = new QGridLayout;
    scrollbackRows->addWidget(ScrollbackLabel, 0, 0);
    scrollbackRows->addWidget(ScrollbackLines, 0, 1);
    scrollbackRows->addWidget(StatusScrollbackLabel, 1, 0);
    scrollbackRows->addWidget(StatusScrollbackLines, 1, 1);
    options->addLayout(scrollbackRows);
    options->addWidget(Notify);
    auto* highlightRow = new QHBoxLayout;
    highlightRow->addWidget(HighlightLabel);
    highlightRow->addWidget(HighlightWords, 1);
    options->addLayout(highlightRow);
    auto* memberLinesRow = new QHBoxLayout;
    memberLinesRow->addWidget(MemberLinesLabel);
    memberLinesRow->addWidget(MemberLines, 1);
    options->addLayout(memberLinesRow);
    options->addWidget(NickColors);
    options->addSpacing(6);
    auto* dccRow = new QHBoxLayout;
    dccRow->addWidget(DccAddressLabel);
    dccRow->addWidget(DccAddress, 1);
    options->addLayout(dccRow);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(DccPortLabel);
    portRow->addWidget(DccPortFirst, 1);
    portRow->addWidget(new QLabel(QStringLiteral("~"), AutoStart));
    portRow->addWidget(DccPortLast, 1);
    options->addLayout(portRow);
    options->addWidget(DccPassive);
    options->addStretch(1);
    options->addWidget(Button2, 0, Qt::AlignRight);

    // The identity column and the option group share the width equally.
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addWidget(AutoStart, 1);
}

std::string TIrcConnectForm::selectedSection() const {
    if (ServerList->currentIndex() < 0) return {};
    QByteArray section = ServerList->currentData().toByteArray();
    return std::string(section.constData(), size_t(section.size()));
}

// Name order and described captions match OnCreateActExecute, so a refill keeps the same layout.
// The given section is selected when it is present.
void TIrcConnectForm::refillServerList(const std::string& section) {
    quib::ServerList servers(paths_.serversIni());
    TConnectFormAdv::fillServerList(*ServerList, servers, servers.sectionsByName(), section,
                                    TConnectFormAdv::Caption::Described);
}

void TIrcConnectForm::OnCreateActExecute() {
    quib::ServerList servers(paths_.serversIni());
    std::vector<std::string> byName = servers.sectionsByName();
    // The list starts with no selection. The saved server is selected near the end, once
    // insertionIndex has located it in the same byName vector.
    TConnectFormAdv::fillServerList(*ServerList, servers, byName, {},
                                    TConnectFormAdv::Caption::Described);

    IniFile settings(paths_.settingsIni());
    // "SERVER0" is the section used when none is saved.
    std::string section = settings.readString(kMyInfo, "Server", "SERVER0");
    const std::string fontName = settings.readString(kMyInfo, "MainFontName", "");
    // An empty saved name stands for the default 굴림체, and the size defaults to 10.
    mainFont_ = {cp949::toUnicode(fontName.empty() ? cp949::fromUtf8("굴림체") : fontName),
                 settings.readInteger(kMyInfo, "MainFontSize", 10)};
    // A loaded font counts as not chosen, so Save writes the font keys only after Button3Click
    // picks one.
    mainFontChosen_ = false;
    showMainFont();
    // A font saved earlier is the panes' from the start.
    PaneFont::instance().choose(fontName.empty() ? std::nullopt
                                                 : std::optional<QFont>(paneFont(mainFont_)));
    // Nothing saved yet: the fields are empty and say in grey what goes in them.
    std::string nick = settings.readString(kMyInfo, "NickName", "");
    std::string altNick = settings.readString(kMyInfo, "AltNickName", "");
    std::string realName = settings.readString(kMyInfo, "RealName", "");
    ConnectEditNick->setPlaceholderText(QStringLiteral("닉네임을써주세요."));
    ConnectEditAltNick->setPlaceholderText(QStringLiteral("닉네임이 이미있을때 사용."));
    ConnectEditName->setPlaceholderText(QStringLiteral("이름을 써주세요."));
    // The user ID is stored under the EMailAddress key and defaults to "quib".
    std::string userId = settings.readString(kMyInfo, "EMailAddress", "quib");
    downloadFolder_ =
        settings.readString(kMyInfo, "Download", paths_.downloadFolderWithSeparator());
    bool invisible = settings.readBool(kMyInfo, "Mode", false);
    profile_.keepChatLog = settings.readBool(kMyInfo, "ChatLog", false);
    CheckBox2->setChecked(profile_.keepChatLog);
    // This box shows the desktop's autostart entry, not a value from the settings file.
    CheckBox1->setChecked(Autostart::enabled());
    profile_.showTime = settings.readBool(kMyInfo, "ShowTime", false);
    ShowTime->setChecked(profile_.showTime);
    profile_.scrollbackLines = readLineCount(settings, "ScrollbackLines",
                                             ConnectionProfile::kDefaultScrollbackLines);
    profile_.statusScrollbackLines = readLineCount(
        settings, "StatusScrollbackLines", ConnectionProfile::kDefaultStatusScrollbackLines);
    ScrollbackLines->setValue(profile_.scrollbackLines);
    StatusScrollbackLines->setValue(profile_.statusScrollbackLines);
    // There is no widget for the send interval. It is clamped into 0 to kMaxSendIntervalMs and
    // kept only in the profile; Save does not write it back.
    profile_.sendIntervalMs =
        std::clamp(settings.readInteger(kMyInfo, "SendIntervalMs",
                                        ConnectionProfile::kDefaultSendIntervalMs),
                   0, ConnectionProfile::kMaxSendIntervalMs);
    profile_.notify = settings.readBool(kMyInfo, "Notify", true);
    Notify->setChecked(profile_.notify);
    profile_.highlightWords = splitHighlightWords(settings.readString(kMyInfo, "HighlightWords", ""));
    HighlightWords->setText(cp949::toUnicode(joinHighlightWords(profile_.highlightWords)));
    // QuietEvents::modeOf maps the stored number. A value it does not accept gives kDefaultMode,
    // and the resulting int doubles as the combo box index.
    profile_.memberLines = int(QuietEvents::modeOf(settings.readInteger(kMyInfo, "MemberLines", 1))
                                   .value_or(QuietEvents::kDefaultMode));
    MemberLines->setCurrentIndex(profile_.memberLines);
    profile_.nickColours = settings.readBool(kMyInfo, "NickColors", true);
    NickColors->setChecked(profile_.nickColours);
    profile_.dccAddress = settings.readString(kMyInfo, "DccAddress", "");
    DccAddress->setText(cp949::toUnicode(profile_.dccAddress));
    // The ports are loaded as stored. keepDccPorts applies its range rule when Save runs.
    profile_.dccPortFirst = settings.readInteger(kMyInfo, "DccPortFirst", 0);
    profile_.dccPortLast = settings.readInteger(kMyInfo, "DccPortLast", 0);
    DccPortFirst->setValue(profile_.dccPortFirst);
    DccPortLast->setValue(profile_.dccPortLast);
    profile_.dccAutoAccept = settings.readBool(kMyInfo, "DccAutoAccept", false);
    DccAutoAccept->setChecked(profile_.dccAutoAccept);
    profile_.dccPassive = settings.readBool(kMyInfo, "DccPassive", false);
    DccPassive->setChecked(profile_.dccPassive);
    // What a download does now: asking, while nothing else is stored.
    FileResume->setCurrentIndex(int(readReceivePolicy(paths_).existingFile));
    // SASL settings come from the same IniFile, and the password from the secret store.
    loadSasl(settings);

    // A chosen server that has gone from the file selects its neighbour in name order.
    serverIndex_ = int(quib::ServerList::insertionIndex(byName, section));
    // The list was filled from the same byName vector, so the index points at the same entry. An
    // index equal to the count, past the last name or in an empty list, selects nothing.
    ServerList->setCurrentIndex(serverIndex_ < ServerList->count() ? serverIndex_ : -1);
    Download->setText(cp949::toUnicode(downloadFolder_));

    // serverSection_ keeps the saved name even when that server is no longer in the list.
    serverSection_ = section;
    profile_.nickName = nick;
    profile_.altNickName = altNick;
    profile_.userId = userId;
    // Invisible maps to the mode digit "8" and visible to "0". AdvOptionClick and Save use the
    // same two strings.
    profile_.modeDigit = invisible ? "8" : "0";
    profile_.realName = realName;
    ConnectEditNick->setText(cp949::toUnicode(nick));
    ConnectEditAltNick->setText(cp949::toUnicode(altNick));
    ConnectEditName->setText(cp949::toUnicode(realName));
}

bool TIrcConnectForm::identityComplete() {
    // Boxes are checked in this order. The first empty one gets a message and the focus, so the
    // user fixes one box at a time. Only emptiness counts: a box holding spaces passes.
    const std::pair<QLineEdit*, const char*> required[] = {{ConnectEditNick, "닉네임"},
                                                           {ConnectEditAltNick, "다른닉네임"},
                                                           {ConnectEditName, "실제이름"}};
    for (const auto& [edit, name] : required) {
        if (!edit->text().isEmpty()) continue;
        prompter_.message(this, cp949::fromUtf8(std::string("'") + name + "' 칸을 채워주세요."),
                          "-_-");
        edit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void TIrcConnectForm::takeIdentityFromEdits() {
    // The names are converted to CP949. The user ID and mode digit are not taken here; they stay
    // as OnCreateActExecute or AdvOptionClick left them in the profile.
    profile_.nickName = cp949::fromUnicode(ConnectEditNick->text());
    profile_.altNickName = cp949::fromUnicode(ConnectEditAltNick->text());
    profile_.realName = cp949::fromUnicode(ConnectEditName->text());
    takeSaslFromEdits();
}

void TIrcConnectForm::loadSasl(const IniFile& settings) {
    profile_.saslAccount = settings.readString(kMyInfo, "SaslAccount", "");
    profile_.saslRequired = settings.readBool(kMyInfo, "SaslRequired", false);
    SaslAccount->setText(cp949::toUnicode(profile_.saslAccount));
    SaslRequired->setChecked(profile_.saslRequired);
    // The password fields are cleared first, so no secret from an earlier load remains in the
    // profile when there is no account.
    profile_.saslPasswordUtf8.clear();
    profile_.saslPasswordPlaceUtf8.clear();
    // Without an account there is no password to ask the keyring for.
    if (profile_.saslAccount.empty()) return;
    const SecretStore::Found found = SecretStore(paths_.folder()).read(kSaslPasswordKey);
    profile_.saslPasswordUtf8 = found.secretUtf8;
    profile_.saslPasswordPlaceUtf8 = SecretStore::placeNoteUtf8(found.place);
    // storedSaslPassword_ records what the store held, so saveSasl can tell a changed password
    // from an unchanged one.
    storedSaslPassword_ = found.secretUtf8;
    // The secret is kept as UTF-8, not CP949 like the other fields, and fromStdString reads UTF-8.
    SaslPassword->setText(QString::fromStdString(found.secretUtf8));
}

void TIrcConnectForm::takeSaslFromEdits() {
    // The account is trimmed and converted to CP949. The password stays UTF-8 via toStdString.
    profile_.saslAccount = cp949::fromUnicode(SaslAccount->text().trimmed());
    profile_.saslPasswordUtf8 = SaslPassword->text().toStdString();
    profile_.saslRequired = SaslRequired->isChecked();
}

void TIrcConnectForm::saveSasl(IniFile& settings) {
    settings.writeString(kMyInfo, "SaslAccount", profile_.saslAccount);
    settings.writeBool(kMyInfo, "SaslRequired", profile_.saslRequired);
    // The keyring is asked only when the password changed.
    if (profile_.saslPasswordUtf8 == storedSaslPassword_) return;
    const SecretPlace place =
        SecretStore(paths_.folder()).write(kSaslPasswordKey, profile_.saslPasswordUtf8);
    storedSaslPassword_ = profile_.saslPasswordUtf8;
    profile_.saslPasswordPlaceUtf8 = SecretStore::placeNoteUtf8(place);
    // A failure is reported only for a non-empty password. Storing an empty one reports nothing.
    if (place == SecretPlace::Nowhere && !profile_.saslPasswordUtf8.empty())
        prompter_.message(this, cp949::fromUtf8("계정 암호를 저장하지 못했습니다."), "Quib");
}

void TIrcConnectForm::DoConnectActExecute() {
    // The button is disabled while the checks run and their messages show, and every exit path
    // enables it again.
    OK->setEnabled(false);
    if (!identityComplete()) {
        OK->setEnabled(true);
        return;
    }
    if (ServerList->currentIndex() < 0) {
        prompter_.message(this, cp949::fromUtf8("서버를 선택해 주세요."), "Quib");
        OK->setEnabled(true);
        return;
    }
    // The item remembers its section: the list order and the file order may differ.
    serverSection_ = selectedSection();
    // The server's fields are read from servers.ini at connect time, so edits made through
    // TAddServer or the advanced dialog take effect.
    quib::ServerList::Server server = quib::ServerList(paths_.serversIni()).read(serverSection_);
    profile_.serverAddress = server.address;
    profile_.serverPort = server.port;
    profile_.serverPassword = server.password;
    profile_.useTls = server.useTls;
    profile_.certFile = server.certFile;
    profile_.utf8 = server.utf8;
    takeIdentityFromEdits();

    // An empty startConnect_ counts as not started. The error message is shown without a parent.
    bool started = startConnect_ && startConnect_(profile_.serverAddress, profile_.serverPort);
    if (!started) prompter_.message(nullptr, cp949::fromUtf8("접속에러"), "Quib");
    OK->setEnabled(true);
    // Save and accept run whether or not the start succeeded, so the settings are written and the
    // dialog closes either way.
    Save();
    accept();
}

bool TIrcConnectForm::connectWithSavedProfile() {
    // Connects without the user, from what the settings file and the already loaded fields hold.
    // It returns false when no server or nickname was saved.
    const IniFile settings(paths_.settingsIni());
    // The dialog's Save writes the server and the nick together: both there means saved.
    const std::string section = settings.readString(kMyInfo, "Server", "");
    if (section.empty() || settings.readString(kMyInfo, "NickName", "").empty()) return false;
    const quib::ServerList::Server server = quib::ServerList(paths_.serversIni()).read(section);
    // A server whose address reads as empty is treated as not saved.
    if (server.address.empty()) return false;
    serverSection_ = section;
    profile_.serverAddress = server.address;
    profile_.serverPort = server.port;
    profile_.serverPassword = server.password;
    profile_.useTls = server.useTls;
    profile_.certFile = server.certFile;
    profile_.utf8 = server.utf8;
    // The identity was loaded with the dialog and is what its fields show.
    takeIdentityFromEdits();
    // This returns true once the profile is filled, whatever startConnect_ does. Nothing is saved
    // on this path.
    if (startConnect_) startConnect_(profile_.serverAddress, profile_.serverPort);
    return true;
}

void TIrcConnectForm::DoCloseActExecute() {
    // Save-and-close needs a selected server, but unlike connecting it does not require the
    // identity boxes to be filled.
    if (ServerList->currentIndex() < 0) {
        prompter_.message(this, cp949::fromUtf8("서버를 선택해 주세요."), "Quib");
        return;
    }
    serverSection_ = selectedSection();
    takeIdentityFromEdits();
    Save();
    accept();
}

void TIrcConnectForm::NoSaveExitClick() {
    reject();
}

void TIrcConnectForm::Save() {
    // The option widgets are copied into the profile first, so the profile and the file agree
    // after the writes below.
    profile_.keepChatLog = CheckBox2->isChecked();
    profile_.showTime = ShowTime->isChecked();
    profile_.scrollbackLines = ScrollbackLines->value();
    profile_.statusScrollbackLines = StatusScrollbackLines->value();
    profile_.notify = Notify->isChecked();
    // The words are normalised by splitting and joining, and the box is rewritten with the result,
    // so " a ,, b" shows afterwards as "a, b".
    profile_.highlightWords = splitHighlightWords(cp949::fromUnicode(HighlightWords->text()));
    profile_.memberLines = MemberLines->currentIndex();
    profile_.nickColours = NickColors->isChecked();
    HighlightWords->setText(cp949::toUnicode(joinHighlightWords(profile_.highlightWords)));
    // Only an address a peer can be told: a dotted IPv4 address, or nothing (automatic).
    const std::string typedAddress = cp949::fromUnicode(DccAddress->text().trimmed());
    profile_.dccAddress = parseDottedAddress(typedAddress) ? typedAddress : std::string();
    DccAddress->setText(cp949::toUnicode(profile_.dccAddress));
    // This normalises the port boxes and the profile before the ports are written below.
    keepDccPorts();
    profile_.dccAutoAccept = DccAutoAccept->isChecked();
    profile_.dccPassive = DccPassive->isChecked();
    IniFile settings = paths_.settings();
    settings.writeString(kMyInfo, "Server", serverSection_);
    settings.writeString(kMyInfo, "NickName", profile_.nickName);
    settings.writeString(kMyInfo, "AltNickName", profile_.altNickName);
    settings.writeString(kMyInfo, "RealName", profile_.realName);
    settings.writeString(kMyInfo, "EMailAddress", profile_.userId);
    settings.writeString(kMyInfo, "Download", downloadFolder_);
    // Mode is written only for the two digits this dialog sets. Any other digit leaves the stored
    // Mode as it was.
    if (profile_.modeDigit == "8" || profile_.modeDigit == "0")
        settings.writeBool(kMyInfo, "Mode", profile_.modeDigit == "8");
    settings.writeInteger(kMyInfo, "Resume", FileResume->currentIndex());
    settings.writeBool(kMyInfo, "ChatLog", profile_.keepChatLog);
    settings.writeBool(kMyInfo, "ShowTime", profile_.showTime);
    settings.writeInteger(kMyInfo, "ScrollbackLines", profile_.scrollbackLines);
    settings.writeInteger(kMyInfo, "StatusScrollbackLines", profile_.statusScrollbackLines);
    settings.writeBool(kMyInfo, "Notify", profile_.notify);
    settings.writeString(kMyInfo, "HighlightWords", joinHighlightWords(profile_.highlightWords));
    settings.writeInteger(kMyInfo, "MemberLines", profile_.memberLines);
    settings.writeBool(kMyInfo, "NickColors", profile_.nickColours);
    settings.writeString(kMyInfo, "DccAddress", profile_.dccAddress);
    settings.writeInteger(kMyInfo, "DccPortFirst", profile_.dccPortFirst);
    settings.writeInteger(kMyInfo, "DccPortLast", profile_.dccPortLast);
    settings.writeBool(kMyInfo, "DccAutoAccept", profile_.dccAutoAccept);
    settings.writeBool(kMyInfo, "DccPassive", profile_.dccPassive);
    // The SASL keys use the same settings object, after the other keys.
    saveSasl(settings);
    // The autostart entry is touched only when the box says otherwise than the desktop.
    if (CheckBox1->isChecked() != Autostart::enabled() &&
        !Autostart::setEnabled(CheckBox1->isChecked(), QCoreApplication::applicationFilePath()))
        prompter_.message(this, cp949::fromUtf8("자동 실행 설정을 바꾸지 못했습니다."), "Quib");
    // Font keys are written only after the user picks a font, so a default that was never chosen
    // stays unsaved.
    if (mainFontChosen_) {
        settings.writeString(kMyInfo, "MainFontName", cp949::fromUnicode(mainFont_.family));
        settings.writeInteger(kMyInfo, "MainFontSize", mainFont_.pointSize);
        // Open windows take it now, not at the next start.
        PaneFont::instance().choose(paneFont(mainFont_));
        mainFontChosen_ = false;
    }
}

void TIrcConnectForm::Button3Click() {
    // The QPointer becomes null if the dialog is destroyed while the font chooser is open. Nothing
    // is touched after that.
    const QPointer<TIrcConnectForm> alive(this);
    const std::optional<FontChoice> chosen = prompter_.chooseFont(this, mainFont_);
    // Cancelling the chooser returns no value and leaves the font as it was.
    if (!alive || !chosen) return;
    mainFont_ = *chosen;
    mainFontChosen_ = true;
    showMainFont();
}

void TIrcConnectForm::showMainFont() {
    Font->setText(QStringLiteral("글꼴 :%1, 크기 :%2").arg(mainFont_.family).arg(mainFont_.pointSize));
}

void TIrcConnectForm::keepDccPorts() {
    // A range a listener may use, or none (the program's own): no port below 1024, which needs
    // the administrator, and the first not after the last.  One port alone is a range too.
    int first = DccPortFirst->value();
    int last = DccPortLast->value();
    // A single port is accepted: first 5000 with last 0 becomes 5000 to 5000.
    if (first != 0 && last == 0) last = first;
    // Traces: first 500 becomes 0 to 0. First 6000 with last 5000 becomes 0 to 0. First 0 with
    // last 7000 also becomes 0 to 0, since 0 is below 1024.
    if (first < 1024 || last < first) first = last = 0;
    profile_.dccPortFirst = first;
    profile_.dccPortLast = last;
    // The boxes are rewritten, so the user sees the range that was stored.
    DccPortFirst->setValue(first);
    DccPortLast->setValue(last);
}

void TIrcConnectForm::Button1Click() {
    std::optional<QString> chosen = prompter_.chooseFolder(
        this, cp949::fromUtf8("다운로드 받은 파일들을 저장할 폴더를 선택하세요"));
    // A cancelled or empty choice keeps the current folder.
    if (!chosen || chosen->isEmpty()) return;
    QString folder = QDir::toNativeSeparators(*chosen);
    // No trailing separator, except for the root itself.
    while (folder.size() > 1 && folder.endsWith(QDir::separator())) folder.chop(1);
    // The folder is kept as CP949 and reaches the settings file only when Save runs.
    downloadFolder_ = cp949::fromUnicode(folder);
    Download->setText(folder);
}

void TIrcConnectForm::AddServerClick() {
    TAddServer editor(paths_, prompter_, TAddServer::Purpose::Add, this);
    // The server just added is the one the user means to connect to.
    if (editor.exec() == QDialog::Accepted) refillServerList(editor.editedSection());
}

void TIrcConnectForm::AdvOptionClick() {
    TConnectFormAdv adv(paths_, prompter_, this);
    adv.setUserId(profile_.userId);
    adv.setInvisible(profile_.modeDigit == "8");
    adv.showServers(selectedSection());
    // advancedDialog_ points at this stack object only while exec runs. It is cleared before adv
    // goes out of scope.
    advancedDialog_ = &adv;
    int result = adv.exec();
    advancedDialog_ = nullptr;
    if (result == QDialog::Accepted) {
        // The user ID and mode go only into the profile. Save writes them to the settings file
        // later.
        profile_.userId = adv.userId();
        profile_.modeDigit = adv.invisible() ? "8" : "0";
        refillServerList(adv.selectedSection());
    } else {
        // servers.ini may have changed even so; keep this list truthful and our own choice.
        refillServerList(selectedSection());
    }
}

}  // namespace quib
