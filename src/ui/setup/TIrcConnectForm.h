#pragma once
// The connect dialog: chooses the server and the identity, and keeps the connection profile
// that the server connection reads when it connects and registers.  Created once, loaded from
// settings.ini and servers.ini at construction, and shown modally as often as the user likes;
// what was typed stays between showings.
#include <QDialog>
#include <functional>
#include <string>

#include "core/platform/Prompter.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QPushButton;

namespace quib {

class AppPaths;
class Prompter;
class TConnectFormAdv;
struct ConnectionProfile;

class TIrcConnectForm : public QDialog {
    Q_OBJECT
public:
    // startConnect: the server connection's StartConnect(host, port).
    using StartConnectFn = std::function<bool(const std::string& host, const std::string& port)>;
    TIrcConnectForm(ConnectionProfile& profile, const AppPaths& paths, Prompter& prompter,
                    StartConnectFn startConnect, QWidget* parent = nullptr);
    ~TIrcConnectForm() override;

    const ConnectionProfile& profile() const { return profile_; }
    // The servers.ini section last chosen (the "Server" setting until a connect or a save).
    const std::string& serverSection() const { return serverSection_; }
    const std::string& downloadFolder() const { return downloadFolder_; }
    // The section of the server selected in ServerList; empty when nothing is selected.
    std::string selectedSection() const;
    // The advanced dialog while it is shown, else nullptr.
    TConnectFormAdv* advancedDialog() const { return advancedDialog_; }

public slots:
    void OnCreateActExecute();  // load
    void DoConnectActExecute();
    void DoCloseActExecute();
    void NoSaveExitClick();
    void Button1Click();
    // "글꼴변경": the font chooser for the main chat font (MyInfo/MainFontName, MainFontSize).
    void Button3Click();
    void AdvOptionClick();
    // "서버 추가" beside the server box: the server editor; the server added becomes the choice.
    void AddServerClick();
    // "접속시작" with the server and identity saved in settings.ini, without the dialog; false
    // when nothing was saved (no server chosen, or the server is gone from servers.ini).
    bool connectWithSavedProfile();

private:
    void buildControls();
    // Fills ServerList from servers.ini, sorted by section name, and selects `section` when it
    // is still there.
    void refillServerList(const std::string& section);
    bool identityComplete();
    void takeIdentityFromEdits();
    void Save();
    void keepDccPorts();
    // The SASL account, its password (from the keyring or its file) and the failure choice.
    void loadSasl(const class IniFile& settings);
    void takeSaslFromEdits();
    void saveSasl(class IniFile& settings);
    // The client certificate servers.ini names for the section ("CERT"), into the profile.

    ConnectionProfile& profile_;
    const AppPaths& paths_;
    Prompter& prompter_;
    StartConnectFn startConnect_;

    std::string serverSection_;
    std::string downloadFolder_;
    FontChoice mainFont_{QStringLiteral("굴림체"), 10};
    bool mainFontChosen_ = false;
    void showMainFont();
    int serverIndex_ = -1;
    TConnectFormAdv* advancedDialog_ = nullptr;

    QAction* DoConnectAct = nullptr;
    QAction* OnCreateAct = nullptr;
    QAction* DoCloseAct = nullptr;

    QLabel* ConnectFormNick = nullptr;
    QLineEdit* ConnectEditNick = nullptr;
    QLabel* ConnectFormAltNick = nullptr;
    QLineEdit* ConnectEditAltNick = nullptr;
    QLabel* ConnectFormRealName = nullptr;
    QLineEdit* ConnectEditName = nullptr;
    QLabel* ConnectFormServer = nullptr;
    QComboBox* ServerList = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* SaveAndExit = nullptr;
    QPushButton* NoSaveExit = nullptr;
    QPushButton* AdvOption = nullptr;
    QPushButton* AddServer = nullptr;
    QGroupBox* AutoStart = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Download = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* FileResume = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Font = nullptr;
    QPushButton* Button3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* ShowTime = nullptr;  // "[HH:MM]" before each line of the panes
    // Lines each pane and the status window keep ([MyInfo] ScrollbackLines and
    // StatusScrollbackLines).
    QLabel* ScrollbackLabel = nullptr;
    QSpinBox* ScrollbackLines = nullptr;
    QLabel* StatusScrollbackLabel = nullptr;
    QSpinBox* StatusScrollbackLines = nullptr;
    QCheckBox* Notify = nullptr;    // desktop notifications of mentions and private messages
    QLabel* HighlightLabel = nullptr;
    QLineEdit* HighlightWords = nullptr;  // words that count as naming us, comma-separated
    // Which joins and parts channels show, and nicks in colours of their own.
    QLabel* MemberLinesLabel = nullptr;
    QComboBox* MemberLines = nullptr;
    QCheckBox* NickColors = nullptr;
    QLabel* DccAddressLabel = nullptr;
    QLineEdit* DccAddress = nullptr;  // the address DCC offers carry; empty: automatic
    QLabel* DccPortLabel = nullptr;
    QSpinBox* DccPortFirst = nullptr;  // 0: the program's own ranges
    QSpinBox* DccPortLast = nullptr;
    QCheckBox* DccAutoAccept = nullptr;
    QCheckBox* DccPassive = nullptr;  // our offers passive: the peer listens, we connect
    QPushButton* Button2 = nullptr;
    QPushButton* Button4 = nullptr;
    QLabel* SaslAccountLabel = nullptr;
    QLineEdit* SaslAccount = nullptr;
    QLabel* SaslPasswordLabel = nullptr;
    QLineEdit* SaslPassword = nullptr;  // shown as dots
    QCheckBox* SaslRequired = nullptr;
    // The password as last read or written, so an unchanged one is not written again.
    std::string storedSaslPassword_;
};

}  // namespace quib
