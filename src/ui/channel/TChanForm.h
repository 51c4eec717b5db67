#pragma once
// The window of one joined channel: topic and mode flags at the top, the conversation in the
// middle, the members on the right, the command line at the bottom.  It draws the channel's
// state (ChannelState: lines, members, topic, modes, bans), hears of its changes as the state's
// observer, is asked to show itself and join through ChannelView, and sends through
// ChannelCommands.  A top-level window of its
// own (no owner, own taskbar entry); closing it only hides it, the registry destroys it.
#include <QFont>
#include <QStringList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/channel/ChannelCommands.h"
#include "core/channel/ChannelObserver.h"
#include "core/channel/ChannelSettings.h"
#include "core/channel/ChannelView.h"
#include "core/channel/CommandLineWindow.h"
#include "core/channel/ComposeStyle.h"
#include "ui/channel/ChannelContext.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QPushButton;
class QSplitter;
class QTreeView;

namespace quib {

class ChannelTopicPanel;
class CommandLineEdit;
class NickPopupMenu;
class OutputView;
class TChangePass;
class TChanOption;
class TQuery;

class TChanForm : public QWidget,
                  public ChannelView,
                  public ChannelObserver,
                  public CommandLineWindow {
    Q_OBJECT
public:
    // A hidden top-level window (no owner) drawing the channel, which outlives it.
    TChanForm(ChannelState& channel, ChannelContext context, QWidget* parent = nullptr);
    ~TChanForm() override;

    // ---- ChannelObserver ----
    void lineShown(const ChatMessage& message, std::string_view displayLine) override;
    void topicChanged() override;
    void membersChanged() override;
    void modesChanged() override;
    void banListChanged() override;

    // ---- ChannelView ----
    void joined() override;
    void restoreSettings(bool show = true) override;
    void showNormal() override;
    void closeWindow() override;
    const QObject* outputPane() const override;

    // ---- CommandLineWindow ----
    std::string messageTarget() const override;
    void showLine(std::string_view displayLine) override;
    void clearOutput() override;
    void openQuery(const std::string& nick) override;
    bool showInQuery(const std::string& nick, std::string_view displayLine) override;

    // ---- the window's own operations ----
    // Button4 and a plain Enter: a single line beginning with "/" goes out raw.
    void SendCommandLine();
    // Shift+Enter and Ctrl+Enter: everything goes out as channel messages.
    void SendCommandLineAsText();
    // The codes in front of typed text: the compose style's prefix.
    std::string attributePrefix() const { return composeStyle_.prefix(); }
    const ComposeStyle& composeStyle() const { return composeStyle_; }
    // The check boxes and the colour box show the new style.
    void setComposeStyle(const ComposeStyle& style);

    bool autoShow() const { return autoShow_; }
    void setAutoShow(bool on) { autoShow_ = on; }
    QFont outputFont() const;
    ChannelState& channel() { return channel_; }
    // Made when first wanted: most channel windows never open their settings.
    TChanOption& optionDialog();
    TChangePass& passwordDialog();  // made when first wanted, as the settings dialog
    // Writes layout and options to the channel's section of settings.ini.
    void saveSettings();
    // How often the window asked for attention (taskbar entry) since it was made.
    int attentionRequests() const { return attentionRequests_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTopicWin();
    QWidget* buildCommandArea();
    QWidget* buildNickList();

    void PartClick();
    void Button2Click();
    void SetupChanModesClick();
    void SetPassClick();
    void DelPassClick();
    // "귓속말하기(Query)" of the member list's menu: the one-off message dialog for the nick.
    void Query1Click(const std::string& nick);

    void sendLines(bool slashIsCommand);
    void sendChannelMessage(const std::string& text);
    // A paste too large for the command line: asked about, then every line as a message.
    void sendPaste(const QString& pasted);
    void sendPastedLines(const QStringList& lines);
    void applyPanelSizes();
    void recordPanelSizes();
    void focusCommandLine();
    void showModal(QDialog& dialog);
    void askForAttention();
    void showComposeStyle();

    ChannelState& channel_;
    ChannelContext context_;
    ChannelCommands commands_;
    bool autoShow_ = false;
    // What the attribute boxes show and edit.
    ComposeStyle composeStyle_;
    int attentionRequests_ = 0;
    // Panel sizes the user chose; the window keeps them when it is resized.
    int topicHeight_ = 70;
    int commandHeight_ = 80;
    int nickListWidth_ = 130;
    // What the last store wrote: later stores write only what changed.
    std::optional<ChannelSettings> stored_;

    QSplitter* topicTextSplitter = nullptr;
    QSplitter* cmdtext = nullptr;
    QSplitter* NickWindowTextWindow = nullptr;
    ChannelTopicPanel* TopicWin = nullptr;
    QFrame* CmdWindow = nullptr;
    QFrame* ChatWindow = nullptr;
    QWidget* NickListWindow = nullptr;
    OutputView* IRCScreen = nullptr;
    CommandLineEdit* CommandLine = nullptr;
    QTreeView* NickListView = nullptr;
    QWidget* TextSetPanel = nullptr;
    QCheckBox* Bold = nullptr;
    QCheckBox* Underline = nullptr;
    QCheckBox* Color = nullptr;
    QCheckBox* Reverse = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QComboBox* ColorBox1 = nullptr;
    QPushButton* SetPass = nullptr;
    QPushButton* DelPass = nullptr;
    QPushButton* Button4 = nullptr;
    NickPopupMenu* NickPopup = nullptr;

    // The settings dialog is a window of its own (no owner), so the form keeps it alive once
    // made; the key dialog is an ordinary child dialog.
    std::unique_ptr<TChanOption> optionDialog_;
    TChangePass* passwordDialog_ = nullptr;
    QPointer<TQuery> queryDialog_;  // while the one-off message dialog is open
};

}  // namespace quib
