/*
 * Builds the channel-join dialog and turns what the user types into a JOIN. showChannelLimit runs
 * on every showing and every edit of the name box: it asks the server's features how many channels
 * of the typed kind are allowed and how many are joined, then shows a red warning and grows the
 * fixed-size window to fit it. JoinClick encodes the name for the server, adds a missing '#',
 * reports that through note_, then joins and accepts.
 */
#include "ui/dialogs/TJoinForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/channel/ChannelCommands.h"
#include "core/irc/IrcServer.h"
#include "core/platform/Cp949.h"
#include "core/platform/TypedText.h"
#include "core/platform/Utf8.h"
#include "ui/platform/Colours.h"
#include "ui/platform/Controls.h"

namespace quib {

namespace {
// Each help text wraps inside the fixed-width window.
QLabel* wrappedLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

}  // namespace

TJoinForm::TJoinForm(IrcServer& server, QWidget* parent,
                     std::function<void(std::string_view)> note)
    : QDialog(parent, Qt::Tool), server_(server), note_(std::move(note)) {
    setObjectName("JoinForm");
    setWindowTitle(QStringLiteral("채널 입장"));
    QFont font(QStringLiteral("굴림"));
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(188, 161);

    StaticText1 =
        wrappedLabel("StaticText1", QStringLiteral("입장하실 채널 이름을 써주세요."), this);
    StaticText2 = wrappedLabel("StaticText2",
                               QStringLiteral("예) #muse, #aaaaa, #mp3, #freebsd... 등등"), this);
    StaticText3 = wrappedLabel(
        "StaticText3",
        QStringLiteral("만약 개설되어있지 않은 방을 입력하시면 자동으로 개설됩니다."), this);
    LimitWarning = wrappedLabel("LimitWarning", {}, this);
    // Two wishes, a dark and a light red; setTextColour keeps the first that reads on the window
    // colour, else black or white.
    setTextColour(LimitWarning, {QColor(0xc0, 0, 0), QColor(255, 120, 120)});
    LimitWarning->hide();
    ChannelJoin = new QLineEdit(this);
    ChannelJoin->setObjectName("ChannelJoin");
    // This caps characters only; JoinClick still trims the encoded bytes to kMaxChannelBytes,
    // since one Korean character takes two or three bytes.
    ChannelJoin->setMaxLength(kMaxChannelChars);
    Join = makeButton(this, "Join", QStringLiteral("입장"));
    Cancel = makeButton(this, "Cancel", QStringLiteral("취소"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Join);
    buttons->addWidget(Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    layout->addWidget(StaticText1);
    layout->addWidget(StaticText2);
    layout->addWidget(StaticText3);
    layout->addStretch();
    layout->addWidget(LimitWarning);
    layout->addWidget(ChannelJoin);
    layout->addLayout(buttons);

    // Enter in the channel field presses Join.
    Join->setDefault(true);
    connect(Join, &QPushButton::clicked, this, &TJoinForm::JoinClick);
    connect(Cancel, &QPushButton::clicked, this, &TJoinForm::CancelClick);
    connect(ChannelJoin, &QLineEdit::textChanged, this, &TJoinForm::showChannelLimit);
}

void TJoinForm::showEvent(QShowEvent* event) {
    // Recomputed on each showing because the joined count may have changed while the dialog was
    // hidden.
    showChannelLimit();
    QDialog::showEvent(event);
}

// The server lets us into so many channels of a kind: the user hears it before the server
// refuses the join.
void TJoinForm::showChannelLimit() {
    const ServerFeatures* features = server_.features();
    const QString typed = ChannelJoin->text();
    std::string kind = "#";
    // Only an ASCII first character can name a channel kind; otherwise, or with no features yet,
    // the '#' limit is checked. Example: typing "&foo" on a server whose features accept '&'
    // checks the '&' limit.
    if (!typed.isEmpty() && typed[0].unicode() < 0x80 && features &&
        features->isChannel(std::string(1, char(typed[0].unicode()))))
        kind = std::string(1, char(typed[0].unicode()));
    // With no features, or no limit for the kind, limit stays empty and the warning stays hidden.
    const std::optional<int> limit = features ? features->channelLimit(kind) : std::nullopt;
    const int joined = features ? features->channelsCounted(kind, server_.joinedChannelNames()) : 0;
    const bool reached = limit && joined >= *limit;
    if (reached)
        LimitWarning->setText(QStringLiteral("이 서버에서는 채널에 %1개까지만 들어갈 수 있습니다. "
                                             "지금 %2개에 들어가 있습니다.")
                                  .arg(*limit)
                                  .arg(joined));
    // The text is refreshed above even when visibility does not change; the window is resized only
    // when visibility flips.
    if (reached == LimitWarning->isVisible()) return;
    LimitWarning->setVisible(reached);
    // 176 is the width inside the 6-pixel margins (188 - 12), and 3 is the layout spacing the
    // shown label adds; hiding the label returns the window to 161.
    setFixedSize(188, reached ? 161 + LimitWarning->heightForWidth(176) + 3 : 161);
}

void TJoinForm::clearChannelName() {
    ChannelJoin->clear();
}

void TJoinForm::JoinClick() {
    const QString typed = ChannelJoin->text();
    const bool utf8 = server_.utf8();
    auto typedName = [utf8](const QString& text) {
        std::string bytes = typedForServer(text, utf8);
        // Cuts the encoded name to the prefix length serverPrefixLength allows within
        // kMaxChannelBytes.
        bytes.resize(serverPrefixLength(bytes, kMaxChannelBytes, utf8));
        return bytes;
    };
    const ServerFeatures* features = server_.features();
    // Without features yet, ServerFeatures::kDefaultChanTypes decides what counts as a prefix.
    auto isChannelPrefix = [features](char c) {
        return features ? features->isChannel(std::string_view(&c, 1))
                        : ServerFeatures::kDefaultChanTypes.find(c) != std::string_view::npos;
    };
    std::string channel = typedName(typed);
    // A name typed without its "#" means the usual kind of channel; what begins with a space
    // or is empty is left in the box for the user to correct.
    const bool prefixAdded = !channel.empty() && !isChannelPrefix(channel.front()) &&
                             channel.front() != ' ' && channel.front() != ',';
    // Encodes again with '#' in front and trims again, so the added byte can push one byte off the
    // end: "music" becomes "#music".
    if (prefixAdded) channel = typedName(u'#' + typed);
    // An empty name, or one starting with a space or comma, returns here with the dialog still
    // open.
    if (channel.empty() || !isChannelPrefix(channel.front())) return;
    if (prefixAdded && note_)
        note_(cp949::fromUtf8("\x03" "3*** 채널 이름 앞에 #이 없어 ") + channel +
              cp949::fromUtf8(" 에 들어갑니다.\r\n"));
    joinChannel(server_, channel);
    // accept() ends the modal showing with an Accepted result; the box keeps its text until
    // clearChannelName.
    accept();
}

void TJoinForm::CancelClick() {
    reject();
}

}  // namespace quib
