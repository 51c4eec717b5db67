/*
 * Builds the top panel of a channel window out of nested layouts and shows in it what the window
 * passes in. The constructor stacks a thin white divider, the main area and the red settings bar.
 * buildModePanel and buildTopicText create the mode rows and the topic line, and the constructor
 * then places them in TopicMainPanel's layout. showTopic, showMemberCount and showModes only write
 * into widgets kept since construction, and find the flag labels by letter in flagLabels_. Button
 * clicks are passed on as the panel's own signals; the settings bar is a plain label that the
 * event filter makes clickable.
 */
#include "ui/channel/ChannelTopicPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/channel/ChannelState.h"
#include "core/channel/DisplayEncoding.h"
#include "core/platform/Cp949.h"
#include "ui/channel/ChannelWindowControls.h"

namespace quib {

namespace {

// The window's splitter stops the topic area here.  Its contents want a little more (the mode
// rows and a topic line); below that the topic line is clipped, as the stored size asks.
constexpr int kTopicMinimum = 60;
// kTopicBlue fills the panel behind its children; kModeRed is both the settings bar's background
// and the text colour of every mode label.
const QColor kTopicBlue(36, 122, 208);
const QColor kModeRed(205, 114, 116);

// A horizontal layout installed on parent with no margins and no spacing, so neighbouring labels
// read as one run of text.
QHBoxLayout* tightRow(QWidget* parent) {
    auto* row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

}  // namespace

ChannelTopicPanel::ChannelTopicPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TopicWin"));
    // This minimum is what lets the window's splitter shrink the panel until the topic line is
    // clipped.
    setMinimumHeight(kTopicMinimum);
    fillBackground(this, kTopicBlue);

    Splitter1 = new QWidget(this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Three pixels high; divider() hands this widget to the window, which hides it when activated.
    Splitter1->setFixedHeight(3);
    fillBackground(Splitter1, Qt::white);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    fillBackground(Panel1, Qt::white);

    SetupChanModes =
        new QLabel(QStringLiteral("[이 채널의 설정을 변경하시려면 이곳을 눌러주세요.]"), this);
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
    // A QLabel has no clicked signal, so this panel watches its mouse releases in eventFilter and
    // emits setupClicked from there.
    SetupChanModes->installEventFilter(this);

    auto* topicLayout = new QVBoxLayout(this);
    topicLayout->setContentsMargins(0, 0, 0, 0);
    topicLayout->setSpacing(0);
    topicLayout->addWidget(Splitter1);
    // Only Panel1 stretches, so the divider and the settings bar keep their fixed heights and any
    // extra height goes to the topic area.
    topicLayout->addWidget(Panel1, 1);
    topicLayout->addWidget(SetupChanModes);

    // Panel1: the topic and mode display, and the two window buttons on the right.
    auto* TopicMainPanel = new QWidget(Panel1);
    TopicMainPanel->setObjectName(QStringLiteral("TopicMainPanel"));
    auto* Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // Panel2 is 58 pixels wide; squeezedButton makes each button ignore its height hint, so the
    // two buttons split Panel2's height between them.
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
    // Signal to signal: the panel re-emits the button clicks, and the window never touches the
    // buttons themselves.
    connect(Part, &QPushButton::clicked, this, &ChannelTopicPanel::partClicked);
    connect(Button3, &QPushButton::clicked, this, &ChannelTopicPanel::hideClicked);

    QWidget* ModePanel = buildModePanel(TopicMainPanel);
    QWidget* TopicTextPanel = buildTopicText(TopicMainPanel);
    auto* mainLayout = new QVBoxLayout(TopicMainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(ModePanel);
    mainLayout->addWidget(TopicTextPanel, 1);
}

// Two rows in a 32-pixel strip: the first row stretches, and Panel3 below it is fixed at 15
// pixels.
QWidget* ChannelTopicPanel::buildModePanel(QWidget* parent) {
    auto* ModePanel = new QWidget(parent);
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
    // letter picks the flagLabels_ slot, name becomes the object name, and caption is the text
    // shown.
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
        // p and s go on the second row after the key mark; t, n, i and m follow the member count
        // on the first row.
        const bool firstRowFlag = flag.letter != 'p' && flag.letter != 's';
        QWidget* owner = firstRowFlag ? firstRow : Panel3;
        QLabel* label = makeModeLabel(flag.name, QString::fromUtf16(flag.caption), owner);
        // The slot is the letter's offset from 'a'; for example 't' gives 19. Letters not in the
        // table leave their slot null, and showModes skips null slots.
        flagLabels_[size_t(flag.letter - 'a')] = label;
        (firstRowFlag ? row : second)->addWidget(label);
    }
    // The stretch keeps the labels packed to the left as flags are hidden and shown.
    row->addStretch(1);
    Limit = makeModeLabel("Limit", QStringLiteral("[인원제한:"), Panel3);
    // Empty until showModes sets the limit text.
    Limit2 = makeModeLabel("Limit2", QString(), Panel3);
    Limit3 = makeModeLabel("Limit3", QStringLiteral("]"), Panel3);
    second->addWidget(Limit);
    second->addWidget(Limit2);
    second->addWidget(Limit3);
    second->addStretch(1);

    return ModePanel;
}

QWidget* ChannelTopicPanel::buildTopicText(QWidget* parent) {
    auto* TopicTextPanel = new QWidget(parent);
    TopicTextPanel->setObjectName(QStringLiteral("TopicTextPanel"));
    TopicTextPanel->setMinimumWidth(1);
    auto* RichEdit1 = new QLabel(QStringLiteral("<방제목>"), TopicTextPanel);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setTextFormat(Qt::PlainText);
    // RichEdit1 is fixed at 60 pixels wide, so the topic always starts at the same place.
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
    // The Ignored vertical policy lets the layout squeeze the line below its height hint; this is
    // how the panel's small minimum clips the topic.
    TextTopic->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    TextTopic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TextTopic->setTextMargins(0, 0, 0, 0);
    auto* topicRow = tightRow(TopicTextPanel);
    topicRow->setContentsMargins(2, 1, 0, 0);
    topicRow->addWidget(RichEdit1);
    topicRow->addWidget(TextTopic, 1);
    return TopicTextPanel;
}

QLabel* ChannelTopicPanel::makeModeLabel(const char* name, const QString& caption,
                                         QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);  // a limit comes from the server
    return label;
}

void ChannelTopicPanel::showTopic(std::string_view topic) {
    TextTopic->setText(DisplayEncoding::toUnicode(topic));
    // Scrolls back to the start, so a topic longer than the field shows its beginning.
    TextTopic->setCursorPosition(0);
}

void ChannelTopicPanel::showMemberCount(int members) {
    UserNumText->setText(QString::number(members));
}

void ChannelTopicPanel::showModes(const ChannelState& channel) {
    // Each letter ChannelState lists is shown only while the channel has that flag; letters that
    // have no label here are skipped.
    for (char letter : ChannelState::kFlagLetters)
        if (QLabel* label = flagLabels_[size_t(letter - 'a')])
            label->setVisible(channel.flag(letter));
    PassWordSetted->setVisible(channel.keySet());
    const bool limited = channel.limited();
    // The limit text is rewritten only when a limit is set; otherwise the three limit labels are
    // just hidden and keep their old text.
    if (limited) Limit2->setText(cp949::toUnicode(channel.limit()));
    Limit->setVisible(limited);
    Limit2->setVisible(limited);
    Limit3->setVisible(limited);
}

bool ChannelTopicPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SetupChanModes && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left-button release inside the label counts, so pressing and then dragging off
        // the bar before releasing does nothing.
        if (mouse->button() == Qt::LeftButton &&
            SetupChanModes->rect().contains(mouse->position().toPoint()))
            emit setupClicked();
    }
    // The event always goes on to the base filter; it is never consumed here.
    return QWidget::eventFilter(watched, event);
}

}  // namespace quib
