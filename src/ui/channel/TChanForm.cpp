#include "ui/channel/TChanForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "core/channel/ChannelSettings.h"
#include "core/channel/ChannelState.h"
#include "core/channel/PrivateWindowList.h"
#include "core/channel/TypedLine.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "core/platform/Prompter.h"
#include "core/irc/IrcServer.h"
#include "ui/channel/CommandLineEdit.h"
#include "ui/channel/OutputView.h"
#include "ui/channel/TChanOption.h"
#include "ui/channel/TChangePass.h"
#include "ui/channel/TQuery.h"
#include "ui/platform/Controls.h"

namespace quib {

namespace {

constexpr int kHandleWidth = 3;
// topicTextSplitter stops the topic area here.  Its contents want a little more (the mode rows
// and a topic line); below that the topic line is clipped, as the stored size asks.
constexpr int kTopicMinimum = 60;
const QColor kTopicBlue(36, 122, 208);
const QColor kModeRed(205, 114, 116);

// Captions of ColorBox1; the entry index is the colour number of the colour codes.
constexpr const char16_t* kColourCaptions[16] = {
    u"흰색(White)",     u"검정(Black)",        u"남색(Blue)",     u"녹색(Green)",
    u"빨강(Lightred)",  u"갈색(Brown)",        u"자주색(Purple)", u"오렌지(Orange)",
    u"노란색(Yellow)",  u"연두색(Lightgreen)", u"청록색(Cyan)",   u"하늘색(Lightcyan)",
    u"파랑(Lightblue)", u"분홍(Pink)",         u"회색(Gray)",     u"연한회색(Silver)"};

void fillBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QHBoxLayout* tightRow(QWidget* parent) {
    auto* row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

// Buttons squeezed into the design's small panels take the room they are given.
QPushButton* squeezedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = makeButton(parent, QString::fromLatin1(name), caption);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    button->setMinimumSize(10, 10);
    return button;
}

QCheckBox* makeCheckBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPixmap colourSwatch(Rgb rgb) {
    QPixmap swatch(20, 10);
    swatch.fill(QColor::fromRgb(rgb));
    QPainter painter(&swatch);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(0, 0, 19, 9);
    return swatch;
}

}  // namespace

TChanForm::TChanForm(ChannelState& channel, ChannelContext context, QWidget* parent)
    : QWidget(parent, Qt::Window),
      channel_(channel),
      context_(std::move(context)),
      commands_(context_.server, channel) {
    setObjectName(QStringLiteral("ChanForm"));
    // A channel window is not the application: closing the last visible one must not quit
    // while the main window sits in the tray.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(cp949::toUnicode(channel_.name()));
    fillBackground(this, Qt::white);
    QFont formFont(QStringLiteral("굴림체"));
    formFont.setPointSize(9);
    setFont(formFont);
    outputFont_ = formFont;

    ChatWindow = new QFrame;
    ChatWindow->setObjectName(QStringLiteral("ChatWindow"));
    IRCScreen = new OutputView(channel_.lines(), ChatWindow);
    IRCScreen->setObjectName(QStringLiteral("IRCScreen"));
    IRCScreen->setOutputFont(outputFont_);
    auto* chatLayout = new QVBoxLayout(ChatWindow);
    chatLayout->setContentsMargins(1, 1, 1, 1);
    chatLayout->addWidget(IRCScreen);
    connect(IRCScreen, &OutputView::leftButtonReleased, this, &TChanForm::focusCommandLine);

    NickWindowTextWindow = new QSplitter(Qt::Horizontal);
    NickWindowTextWindow->setObjectName(QStringLiteral("NickWindowTextWindow"));
    NickWindowTextWindow->addWidget(ChatWindow);
    NickWindowTextWindow->addWidget(buildNickList());
    NickWindowTextWindow->setStretchFactor(0, 1);
    NickWindowTextWindow->setStretchFactor(1, 0);

    cmdtext = new QSplitter(Qt::Vertical);
    cmdtext->setObjectName(QStringLiteral("cmdtext"));
    cmdtext->addWidget(NickWindowTextWindow);
    cmdtext->addWidget(buildCommandArea());
    cmdtext->setStretchFactor(0, 1);
    cmdtext->setStretchFactor(1, 0);

    topicTextSplitter = new QSplitter(Qt::Vertical, this);
    topicTextSplitter->setObjectName(QStringLiteral("topicTextSplitter"));
    topicTextSplitter->addWidget(buildTopicWin());
    topicTextSplitter->addWidget(cmdtext);
    topicTextSplitter->setStretchFactor(0, 0);
    topicTextSplitter->setStretchFactor(1, 1);

    for (QSplitter* splitter : {topicTextSplitter, cmdtext, NickWindowTextWindow}) {
        splitter->setHandleWidth(kHandleWidth);
        splitter->setChildrenCollapsible(false);
        connect(splitter, &QSplitter::splitterMoved, this, &TChanForm::recordPanelSizes);
    }
    ChatWindow->setMinimumSize(50, 50);
    NickListWindow->setMinimumWidth(50);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(topicTextSplitter);

    buildNickPopup();
    modesChanged();
    topicChanged();
    membersChanged();
    resize(596, 400);
    applyPanelSizes();
}

TChanForm::~TChanForm() {
    // The children go before the members they may still refer to (the dialogs, the commands).
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

QWidget* TChanForm::buildTopicWin() {
    TopicWin = new QWidget;
    TopicWin->setObjectName(QStringLiteral("TopicWin"));
    TopicWin->setMinimumHeight(kTopicMinimum);
    fillBackground(TopicWin, kTopicBlue);

    Splitter1 = new QWidget(TopicWin);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setFixedHeight(3);
    fillBackground(Splitter1, Qt::white);

    Panel1 = new QWidget(TopicWin);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    fillBackground(Panel1, Qt::white);

    SetupChanModes =
        new QLabel(QStringLiteral("[이 채널의 설정을 변경하시려면 이곳을 눌러주세요.]"), TopicWin);
    SetupChanModes->setObjectName(QStringLiteral("SetupChanModes"));
    SetupChanModes->setTextFormat(Qt::PlainText);
    SetupChanModes->setAlignment(Qt::AlignCenter);
    SetupChanModes->setFixedHeight(18);
    SetupChanModes->setMinimumWidth(10);
    SetupChanModes->setCursor(Qt::PointingHandCursor);
    fillBackground(SetupChanModes, kModeRed);
    {
        QPalette palette = SetupChanModes->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        SetupChanModes->setPalette(palette);
        QFont font = SetupChanModes->font();
        font.setBold(true);
        SetupChanModes->setFont(font);
    }
    SetupChanModes->installEventFilter(this);

    auto* topicLayout = new QVBoxLayout(TopicWin);
    topicLayout->setContentsMargins(0, 0, 0, 0);
    topicLayout->setSpacing(0);
    topicLayout->addWidget(Splitter1);
    topicLayout->addWidget(Panel1, 1);
    topicLayout->addWidget(SetupChanModes);

    // Panel1: the topic and mode display, and the two window buttons on the right.
    auto* TopicMainPanel = new QWidget(Panel1);
    TopicMainPanel->setObjectName(QStringLiteral("TopicMainPanel"));
    auto* Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(58);
    Part = squeezedButton(Panel2, "Part", QStringLiteral("채널퇴장"));
    Button3 = squeezedButton(Panel2, "Button3", QStringLiteral("창숨기기"));
    auto* panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->setSpacing(1);
    panel2Layout->addWidget(Part);
    panel2Layout->addWidget(Button3);
    auto* panel1Layout = tightRow(Panel1);
    panel1Layout->addWidget(TopicMainPanel, 1);
    panel1Layout->addWidget(Panel2);
    connect(Part, &QPushButton::clicked, this, &TChanForm::PartClick);
    connect(Button3, &QPushButton::clicked, this, &QWidget::close);

    auto* ModePanel = new QWidget(TopicMainPanel);
    ModePanel->setObjectName(QStringLiteral("ModePanel"));
    ModePanel->setFixedHeight(32);
    ModePanel->setMinimumWidth(1);
    {
        QPalette palette = ModePanel->palette();
        palette.setColor(QPalette::WindowText, kModeRed);
        ModePanel->setPalette(palette);
        QFont font = ModePanel->font();
        font.setBold(true);
        ModePanel->setFont(font);
    }
    auto* TopicTextPanel = new QWidget(TopicMainPanel);
    TopicTextPanel->setObjectName(QStringLiteral("TopicTextPanel"));
    TopicTextPanel->setMinimumWidth(1);
    auto* mainLayout = new QVBoxLayout(TopicMainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(ModePanel);
    mainLayout->addWidget(TopicTextPanel, 1);

    // First row: member count and t n i m; Panel3: key, p, s and the limit.
    auto* firstRow = new QWidget(ModePanel);
    auto* Panel3 = new QWidget(ModePanel);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(15);
    auto* modeLayout = new QVBoxLayout(ModePanel);
    modeLayout->setContentsMargins(2, 0, 0, 0);
    modeLayout->setSpacing(0);
    modeLayout->addWidget(firstRow, 1);
    modeLayout->addWidget(Panel3);

    auto* row = tightRow(firstRow);
    row->addWidget(makeModeLabel("UserNumTextTopic", QStringLiteral("[현재인원:"), firstRow));
    UserNumText = makeModeLabel("UserNumText", QStringLiteral("0"), firstRow);
    row->addWidget(UserNumText);
    row->addWidget(makeModeLabel("Label1", QStringLiteral("]"), firstRow));
    const struct {
        char letter;
        const char* name;
        const char16_t* caption;
    } flags[] = {{'t', "t", u"[방장만방제목설정]"}, {'n', "n", u"[외부메시지불가]"},
                 {'i', "i", u"[초대자만입장가]"},   {'m', "m", u"[말하지마!]"},
                 {'p', "Private", u"[*사적인방*]"}, {'s', "Secret", u"[*숨겨진방*]"}};
    auto* second = tightRow(Panel3);
    PassWordSetted = makeModeLabel("PassWordSetted", QStringLiteral("[*암호걸림*]"), Panel3);
    second->addWidget(PassWordSetted);
    for (const auto& flag : flags) {
        const bool firstRowFlag = flag.letter != 'p' && flag.letter != 's';
        QWidget* owner = firstRowFlag ? firstRow : Panel3;
        QLabel* label = makeModeLabel(flag.name, QString::fromUtf16(flag.caption), owner);
        flagLabels_[size_t(flag.letter - 'a')] = label;
        (firstRowFlag ? row : second)->addWidget(label);
    }
    row->addStretch(1);
    Limit = makeModeLabel("Limit", QStringLiteral("[인원제한:"), Panel3);
    Limit2 = makeModeLabel("Limit2", QString(), Panel3);
    Limit3 = makeModeLabel("Limit3", QStringLiteral("]"), Panel3);
    second->addWidget(Limit);
    second->addWidget(Limit2);
    second->addWidget(Limit3);
    second->addStretch(1);

    auto* RichEdit1 = new QLabel(QStringLiteral("<방제목>"), TopicTextPanel);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setTextFormat(Qt::PlainText);
    RichEdit1->setFixedWidth(60);
    RichEdit1->setMinimumHeight(0);
    RichEdit1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    {
        QPalette palette = RichEdit1->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        RichEdit1->setPalette(palette);
    }
    TextTopic = new QLineEdit(TopicTextPanel);
    TextTopic->setObjectName(QStringLiteral("TextTopic"));
    TextTopic->setReadOnly(true);
    TextTopic->setFrame(false);
    TextTopic->setMinimumHeight(0);
    TextTopic->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    TextTopic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TextTopic->setTextMargins(0, 0, 0, 0);
    auto* topicRow = tightRow(TopicTextPanel);
    topicRow->setContentsMargins(2, 1, 0, 0);
    topicRow->addWidget(RichEdit1);
    topicRow->addWidget(TextTopic, 1);
    return TopicWin;
}

QLabel* TChanForm::makeModeLabel(const char* name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);  // a limit comes from the server
    return label;
}

QWidget* TChanForm::buildCommandArea() {
    CmdWindow = new QFrame;
    CmdWindow->setObjectName(QStringLiteral("CmdWindow"));
    CmdWindow->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CmdWindow->setLineWidth(1);

    TextSetPanel = new QWidget(CmdWindow);
    TextSetPanel->setObjectName(QStringLiteral("TextSetPanel"));
    TextSetPanel->setFixedHeight(50);
    TextSetPanel->setMinimumWidth(1);  // a narrow window clips the controls rather than growing
    TextSetPanel->installEventFilter(this);

    Bold = makeCheckBox("Bold", QStringLiteral("굵게"), TextSetPanel);
    {
        QFont font = Bold->font();
        font.setBold(true);
        Bold->setFont(font);
    }
    Underline = makeCheckBox("Underline", QStringLiteral("밑줄"), TextSetPanel);
    {
        QFont font = Underline->font();
        font.setUnderline(true);
        Underline->setFont(font);
    }
    Color = makeCheckBox("Color", QStringLiteral("색글사용"), TextSetPanel);
    Reverse = makeCheckBox("Reverse", QStringLiteral("반전"), TextSetPanel);
    for (QCheckBox* box : {Bold, Underline, Color, Reverse}) box->installEventFilter(this);
    const std::pair<QCheckBox*, bool ComposeStyle::*> attributeBoxes[] = {
        {Bold, &ComposeStyle::bold},
        {Underline, &ComposeStyle::underline},
        {Color, &ComposeStyle::color},
        {Reverse, &ComposeStyle::reverse}};
    for (const auto& [box, attribute] : attributeBoxes)
        connect(box, &QCheckBox::toggled, this,
                [this, attribute](bool on) { composeStyle_.*attribute = on; });

    ColorBox1 = new QComboBox(TextSetPanel);
    ColorBox1->setObjectName(QStringLiteral("ColorBox1"));
    ColorBox1->setIconSize(QSize(20, 10));
    ColorBox1->setMaxVisibleItems(8);
    ColorBox1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    ColorBox1->setMinimumHeight(10);
    for (int colour = 0; colour < 16; ++colour)
        ColorBox1->addItem(QIcon(colourSwatch(kIrcColours[colour])),
                           QString::fromUtf16(kColourCaptions[colour]));
    ColorBox1->setCurrentIndex(composeStyle_.colorIndex);
    connect(ColorBox1, &QComboBox::currentIndexChanged, this,
            [this](int index) { composeStyle_.colorIndex = index; });
    connect(ColorBox1, &QComboBox::activated, this, &TChanForm::focusCommandLine);

    Button1 = squeezedButton(TextSetPanel, "Button1", QStringLiteral("닉네임변경"));
    Button2 = squeezedButton(TextSetPanel, "Button2", QStringLiteral("스타일리셋"));
    SetPass = squeezedButton(TextSetPanel, "SetPass", QStringLiteral("채널암호걸기"));
    DelPass = squeezedButton(TextSetPanel, "DelPass", QStringLiteral("채널암호풀기"));
    DelPass->setEnabled(false);
    Button4 = squeezedButton(TextSetPanel, "Button4", QStringLiteral("보내기;?"));
    Button4->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (context_.showNickChanger) context_.showNickChanger();
    });
    connect(Button2, &QPushButton::clicked, this, &TChanForm::Button2Click);
    connect(SetPass, &QPushButton::clicked, this, &TChanForm::SetPassClick);
    connect(DelPass, &QPushButton::clicked, this, &TChanForm::DelPassClick);
    connect(Button4, &QPushButton::clicked, this, &TChanForm::SendCommandLine);

    auto* attributes = new QHBoxLayout;
    attributes->setSpacing(4);
    attributes->addWidget(Bold);
    attributes->addWidget(Underline);
    attributes->addWidget(Reverse);
    attributes->addWidget(Color);
    attributes->addWidget(ColorBox1);
    attributes->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(2);
    actions->addWidget(Button2);
    actions->addWidget(Button1);
    actions->addWidget(SetPass);
    actions->addWidget(DelPass);
    actions->addStretch(1);
    actions->addWidget(Button4);
    auto* panelLayout = new QVBoxLayout(TextSetPanel);
    panelLayout->setContentsMargins(3, 2, 3, 2);
    panelLayout->setSpacing(2);
    panelLayout->addLayout(attributes, 1);
    panelLayout->addLayout(actions, 1);

    CommandLine = new CommandLineEdit(CmdWindow);
    CommandLine->setObjectName(QStringLiteral("CommandLine"));
    QFont commandFont(QStringLiteral("MS Sans Serif"));
    commandFont.setPointSize(8);
    CommandLine->setFont(commandFont);
    connect(CommandLine, &CommandLineEdit::enterPressed, Button4, &QPushButton::click);
    connect(CommandLine, &CommandLineEdit::enterAsTextPressed, this,
            &TChanForm::SendCommandLineAsText);
    connect(CommandLine, &CommandLineEdit::pageRequested, IRCScreen, &OutputView::scrollPage);
    CommandLine->setNickSource(
        [this] {
            const NickListModel& members = channel_.members();
            std::vector<std::string> nicks;
            nicks.reserve(size_t(members.size()));
            for (int row = 0; row < members.size(); ++row) nicks.push_back(members.nickAt(row));
            return nicks;
        },
        [this] { return context_.server.OwnNick(); });

    auto* cmdLayout = new QVBoxLayout(CmdWindow);
    cmdLayout->setContentsMargins(1, 1, 1, 1);
    cmdLayout->setSpacing(0);
    cmdLayout->addWidget(TextSetPanel);
    cmdLayout->addWidget(CommandLine, 1);
    setFocusProxy(CommandLine);
    return CmdWindow;
}

QWidget* TChanForm::buildNickList() {
    NickListWindow = new QWidget;
    NickListWindow->setObjectName(QStringLiteral("NickListWindow"));
    NickListView = new QTreeView(NickListWindow);
    NickListView->setObjectName(QStringLiteral("NickListView"));
    NickListView->setModel(&channel_.members());
    NickListView->setRootIsDecorated(false);
    NickListView->setItemsExpandable(false);
    NickListView->setUniformRowHeights(true);  // thousands of members lay out in no time
    NickListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    NickListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    NickListView->setAllColumnsShowFocus(true);
    NickListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    NickListView->header()->setStretchLastSection(true);
    NickListView->header()->setSectionsClickable(false);
    NickListView->setFont(QFont(QStringLiteral("굴림체"), 9));
    NickListView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(NickListView, &QWidget::customContextMenuRequested, this,
            &TChanForm::NickPopupRequested);
    auto* layout = new QVBoxLayout(NickListWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NickListView);
    return NickListWindow;
}

void TChanForm::buildNickPopup() {
    NickPopup = new QMenu(this);
    NickPopup->setObjectName(QStringLiteral("NickPopup"));
    auto item = [this](const char* name, const QString& caption, auto handler) {
        QAction* action = NickPopup->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
    };
    auto separator = [this](const char* name) {
        NickPopup->addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    item("N5", QStringLiteral("이사람의 정보 보기(Whois)"), [this] { N5Click(); });
    separator("N6");
    item("N1", QStringLiteral("방장권한주기(+o)"), [this] { MemberModeClick("+o"); });
    item("o1", QStringLiteral("방장권한뺏기(-o)"), [this] { MemberModeClick("-o"); });
    item("v1", QStringLiteral("말하기권한주기(+v)"), [this] { MemberModeClick("+v"); });
    item("v2", QStringLiteral("말하기권한뺏기(-v)"), [this] { MemberModeClick("-v"); });
    separator("N2");
    item("N3", QStringLiteral("방에서 쫒아내기(Kick)"), [this] { N3Click(); });
    item("Ban1", QStringLiteral("방에 다시들어오는것을 금지(Ban)"), [this] { Ban1Click(); });
    item("KickBan1", QStringLiteral("쫒아내고 다시 들어오는걸 금지(Ban, Kick)"),
         [this] { KickBan1Click(); });
    separator("N4");
    item("DCC1", QStringLiteral("파일보내기(DCC 파일전송)"), [this] { DCC1Click(); });
    item("N111", QStringLiteral("1:1채팅하기(DCC 채팅)"), [this] { N111Click(); });
    item("Query1", QStringLiteral("귓속말하기(Query)"), [this] { Query1Click(); });
}

// ---- ChannelView ----

void TChanForm::lineShown(std::string_view) {
    // The handlers mark a line that names us as they add it.
    const LineStore& lines = channel_.lines();
    if (lines.highlighted(lines.lineCount() - 1) && !isActiveWindow()) askForAttention();
}

void TChanForm::askForAttention() {
    ++attentionRequests_;
    QApplication::alert(this);
}

void TChanForm::topicChanged() {
    TextTopic->setText(cp949::toUnicode(channel_.topic()));
    TextTopic->setCursorPosition(0);
}

void TChanForm::membersChanged() {
    UserNumText->setText(QString::number(channel_.members().size()));
}

void TChanForm::modesChanged() {
    for (char letter : ChannelState::kFlagLetters)
        if (QLabel* label = flagLabels_[size_t(letter - 'a')])
            label->setVisible(channel_.flag(letter));
    const bool key = channel_.keySet();
    PassWordSetted->setVisible(key);
    DelPass->setEnabled(key);
    SetPass->setEnabled(!key);
    const bool limited = channel_.limited();
    if (limited) Limit2->setText(cp949::toUnicode(channel_.limit()));
    Limit->setVisible(limited);
    Limit2->setVisible(limited);
    Limit3->setVisible(limited);
}

TChanOption& TChanForm::optionDialog() {
    if (!optionDialog_) {
        optionDialog_ =
            std::make_unique<TChanOption>(channel_, commands_, context_.paths, context_.prompter);
        connect(optionDialog_.get(), &TChanOption::autoShowChosen, this,
                [this](bool on) { autoShow_ = on; });
        optionDialog_->showBans();
    }
    return *optionDialog_;
}

TChangePass& TChanForm::passwordDialog() {
    if (!passwordDialog_) passwordDialog_ = new TChangePass(commands_, this);
    return *passwordDialog_;
}

void TChanForm::banListChanged() {
    // A dialog made later reads the list as it then stands.
    if (optionDialog_) optionDialog_->showBans();
}

void TChanForm::joined() {
    CommandLine->clear();
    setWindowTitle(cp949::toUnicode(channel_.name()));
    modesChanged();
}

void TChanForm::restoreSettings() {
    IniFile ini = context_.paths.settings();
    const ChannelSettings stored = ChannelSettings::read(ini, channel_.name());
    setComposeStyle(ComposeStyle::from(stored));

    move(stored.left, stored.top);
    resize(stored.width, stored.height);
    topicHeight_ = stored.topicHeight;
    commandHeight_ = stored.commandHeight;
    nickListWidth_ = stored.nickListWidth;
    applyPanelSizes();

    outputFont_ = QFont(cp949::toUnicode(stored.fontName));
    outputFont_.setPointSize(stored.fontSize > 0 ? stored.fontSize
                                                 : ChannelSettings::kDefaultFontSizeOnJoin);
    IRCScreen->setOutputFont(outputFont_);

    autoShow_ = stored.autoShow;
    // What the file holds (or the defaults it stands for): storing writes only what differs,
    // so a window nobody moved or changed costs no write of the file.
    stored_ = stored;
    if (!autoShow_) show();
}

void TChanForm::showNormal() {
    QWidget::showNormal();
    raise();
    activateWindow();
}

void TChanForm::closeWindow() {
    close();
}

const QObject* TChanForm::outputPane() const {
    return IRCScreen;
}

// ---- events ----

bool TChanForm::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            Splitter1->setEnabled(false);
            focusCommandLine();
            break;
        case QEvent::WindowDeactivate:
            saveSettings();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void TChanForm::closeEvent(QCloseEvent* event) {
    saveSettings();
    event->accept();  // hidden, not destroyed: the registry owns the window
}

void TChanForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyPanelSizes();
}

bool TChanForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == SetupChanModes) {
        if (type == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                SetupChanModes->rect().contains(mouse->position().toPoint()))
                SetupChanModesClick();
        }
    } else if (watched == TextSetPanel) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick)
            focusCommandLine();
    } else if (type == QEvent::MouseButtonRelease && (watched == Bold || watched == Underline ||
                                                      watched == Color || watched == Reverse)) {
        // Only once the box has taken the release: a box that loses the focus first forgets
        // that it was pressed and stays as it was.
        QMetaObject::invokeMethod(this, &TChanForm::focusCommandLine, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void TChanForm::focusCommandLine() {
    CommandLine->setFocus(Qt::OtherFocusReason);
}

// ---- panel sizes ----

void TChanForm::applyPanelSizes() {
    // The splitters would share a change of window size out among their panes; the design
    // keeps the topic, command and member panes at the size the user gave them.
    const int outer = topicTextSplitter->height();
    topicTextSplitter->setSizes({topicHeight_, std::max(0, outer - topicHeight_ - kHandleWidth)});
    const int middle = cmdtext->height();
    cmdtext->setSizes({std::max(0, middle - commandHeight_ - kHandleWidth), commandHeight_});
    const int across = NickWindowTextWindow->width();
    NickWindowTextWindow->setSizes(
        {std::max(0, across - nickListWidth_ - kHandleWidth), nickListWidth_});
}

void TChanForm::recordPanelSizes() {
    topicHeight_ = topicTextSplitter->sizes().value(0, topicHeight_);
    commandHeight_ = cmdtext->sizes().value(1, commandHeight_);
    nickListWidth_ = NickWindowTextWindow->sizes().value(1, nickListWidth_);
}

void TChanForm::saveSettings() {
    ChannelSettings current;
    composeStyle_.storeIn(current);
    current.top = pos().y();
    current.left = pos().x();
    current.width = width();
    current.height = height();
    current.topicHeight = topicHeight_;
    current.commandHeight = commandHeight_;
    current.nickListWidth = nickListWidth_;
    current.autoShow = autoShow_;
    IniFile ini = context_.paths.settings();
    current.write(ini, channel_.name(), stored_ ? &*stored_ : nullptr);
    stored_ = current;
}

// ---- command line ----

void TChanForm::setComposeStyle(const ComposeStyle& style) {
    composeStyle_ = style;
    showComposeStyle();
}

void TChanForm::showComposeStyle() {
    // Each box writes back the value it is given: the style stays as set.
    const ComposeStyle style = composeStyle_;
    Bold->setChecked(style.bold);
    Underline->setChecked(style.underline);
    Reverse->setChecked(style.reverse);
    Color->setChecked(style.color);
    ColorBox1->setCurrentIndex(style.colorIndex);
}

void TChanForm::SendCommandLine() {
    sendLines(true);
}

void TChanForm::SendCommandLineAsText() {
    sendLines(false);
}

void TChanForm::sendLines(bool slashIsCommand) {
    if (channel_.offline()) {
        // The typed text stays, to be sent once the channel is joined again.
        lineShown(commands_.refuseOffline());
        return;
    }
    const QString typed = CommandLine->commandText();
    CommandLine->rememberSent(typed);
    const QStringList lines = typed.split(u'\n');
    if (lines.size() >= 2) {
        // Pasted text: every line is a message, even one that begins with "/".
        for (const QString& line : lines)
            if (!line.isEmpty()) sendChannelMessage(cp949::fromUnicode(line));
    } else if (!lines.isEmpty() && !lines.front().isEmpty()) {
        const QString& line = lines.front();
        if (slashIsCommand && line.startsWith(u'/')) {
            TypedLine::runCommand(context_.server, *this, attributePrefix(),
                                  cp949::fromUnicode(QStringView(line).mid(1)));
        } else {
            sendChannelMessage(cp949::fromUnicode(line));
        }
    }
    CommandLine->clear();
}

void TChanForm::sendChannelMessage(const std::string& text) {
    context_.server.typedLineSent(channel_.name());
    for (const std::string& echo : commands_.say(attributePrefix(), text)) lineShown(echo);
}

// ---- CommandLineWindow ----

std::string TChanForm::messageTarget() const {
    return channel_.name();
}

void TChanForm::showLine(std::string_view displayLine) {
    channel_.lines().appendDisplayLine(displayLine);
    lineShown(displayLine);
}

void TChanForm::clearOutput() {
    channel_.lines().clear();
}

void TChanForm::openQuery(const std::string& nick) {
    if (context_.privateWindows) context_.privateWindows->open(nick).showNormal();
}

bool TChanForm::showInQuery(const std::string& nick, std::string_view displayLine) {
    PrivateView* window = context_.privateWindows ? context_.privateWindows->find(nick) : nullptr;
    if (!window) return false;
    window->appendOwnLine(displayLine);
    return true;
}

void TChanForm::Button2Click() {
    composeStyle_.reset();
    showComposeStyle();
    CommandLine->insertPlainMark();
    focusCommandLine();
}

// ---- window buttons ----

void TChanForm::PartClick() {
    // The question runs an event loop; the connection may end meanwhile and take the window.
    const QPointer<TChanForm> alive(this);
    const Answer answer =
        context_.prompter.message(this, cp949::fromUtf8("정말로 채널을 나갈까요?"),
                                  cp949::fromUtf8("채널퇴장"), Buttons::OkCancel);
    if (!alive || answer != Answer::Ok) return;
    commands_.part();
    // Only hidden: the window goes away when the server confirms the PART.
    close();
}

void TChanForm::SetupChanModesClick() {
    TChanOption& dialog = optionDialog();
    channel_.clearBans();
    dialog.showBans();
    commands_.requestBanList();

    IniFile ini = context_.paths.settings();
    outputFont_ = QFont(cp949::toUnicode(ChannelSettings::readFontName(ini, channel_.name())));
    outputFont_.setPointSize(ChannelSettings::readFontSize(
        ini, channel_.name(), ChannelSettings::kDefaultFontSizeInDialog));

    dialog.prepare(outputFont_, autoShow_);
    dialog.move(frameGeometry().center() - dialog.rect().center());
    showModal(dialog);
}

void TChanForm::SetPassClick() {
    passwordDialog().prepare(true);
    showModal(passwordDialog());
}

void TChanForm::DelPassClick() {
    passwordDialog().prepare(false);
    showModal(passwordDialog());
}

void TChanForm::showModal(QDialog& dialog) {
    // Modal, but without a nested event loop: the connection may end while the dialog is
    // open, and then the registry destroys this window together with its dialogs.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

// ---- nick popup ----

void TChanForm::NickPopupRequested(const QPoint& position) {
    NickPopup->popup(NickListView->viewport()->mapToGlobal(position));
}

std::vector<std::string> TChanForm::selectedNicks() const {
    QModelIndexList rows = NickListView->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> nicks;
    nicks.reserve(size_t(rows.size()));
    for (const QModelIndex& index : rows)
        if (index.row() < channel_.members().size())
            nicks.push_back(channel_.members().nickAt(index.row()));
    return nicks;
}

void TChanForm::N5Click() {
    const auto nicks = selectedNicks();
    if (!nicks.empty()) commands_.whois(nicks.front());
}

void TChanForm::MemberModeClick(const char* mode) {
    commands_.setMemberMode(mode, selectedNicks());
}

void TChanForm::N3Click() {
    const auto nicks = selectedNicks();
    if (!nicks.empty()) commands_.kick(nicks.front());
}

void TChanForm::Ban1Click() {
    const auto nicks = selectedNicks();
    if (!nicks.empty()) commands_.ban(nicks.front());
}

void TChanForm::KickBan1Click() {
    const auto nicks = selectedNicks();
    if (!nicks.empty()) commands_.kickBan(nicks.front());
}

void TChanForm::DCC1Click() {
    const auto nicks = selectedNicks();
    if (!nicks.empty()) context_.server.StartDccOffer("SSND", nicks.front());
}

void TChanForm::N111Click() {
    const auto nicks = selectedNicks();
    if (!nicks.empty()) context_.server.StartDccOffer("SCHT", nicks.front());
}

void TChanForm::Query1Click() {
    const auto nicks = selectedNicks();
    if (nicks.empty()) return;
    if (queryDialog_) queryDialog_->close();
    queryDialog_ = new TQuery(context_.server, this, context_.privateWindows);
    queryDialog_->setAttribute(Qt::WA_DeleteOnClose);
    queryDialog_->setTargetNick(nicks.front());
    showModal(*queryDialog_);
}

}  // namespace quib
