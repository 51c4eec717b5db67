// The connect dialog: loading the profile, connecting, saving, cancelling, and the hand-over
// with the advanced dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>

#include "core/channel/LineStore.h"
#include "core/dcc/ReceivePolicy.h"
#include "core/platform/Autostart.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "core/platform/SecretStore.h"
#include "core/setup/ConnectionProfile.h"
#include "support/RecordingPrompter.h"
#include "support/TestApp.h"
#include "support/TextCodes.h"
#include "support/Widgets.h"
#include "ui/channel/OutputView.h"
#include "ui/setup/SetupModalDriver.h"
#include "ui/setup/TAddServer.h"
#include "ui/setup/TConnectFormAdv.h"
#include "ui/setup/TIrcConnectForm.h"

namespace quib {
namespace {

using test::k;
using test::TempInstall;
using test::WhenModal;

// Twelve servers written by the add rule: SERVER0 .. SERVER11 in file order.  Sorted by name,
// SERVER10 and SERVER11 come before SERVER2.
std::string twelveServers() {
    // Each section ends in CRLF like the hand-written files; server i is hosti on port 7000 + i,
    // so SERVER10 shows as host10:7010, the caption the tests select by.
    std::string file;
    for (int i = 0; i < 12; ++i)
        file += "[SERVER" + std::to_string(i) + "]\r\nADDR=host" + std::to_string(i) +
                "\r\nPORT=" + std::to_string(7000 + i) + "\r\n";
    return file;
}

// Sections by hand, in no order at all.
const char* kHandEdited =
    "[SERVER7]\r\nADDR=seven\r\nPORT=7007\r\n"
    "[Zulu]\r\nADDR=zulu\r\nPORT=7026\r\nPASS=secret\r\n"
    "[SERVER1]\r\nADDR=one\r\nPORT=7001\r\n"
    "[alpha]\r\nADDR=alpha\r\nPORT=7100\r\n";

// A secure server with a client certificate beside a plain one after it.
const char* kSecureFirst =
    "[SERVER0]\r\nADDR=secure\r\nPORT=6697\r\nTLS=1\r\nCERT=/home/me/me.pem\r\n"
    "[SERVER1]\r\nADDR=plain\r\nPORT=6667\r\nTLS=0\r\n";

// One recorded connect attempt; the profile is copied when the callback runs, so changes made to
// the fixture's profile afterwards do not alter what was recorded.
struct ConnectCall {
    std::string host;
    std::string port;
    ConnectionProfile profile;  // as the connection would read it
};

// The install, profile, prompter and calls outlive each form, so a form built later by makeForm
// sees what an earlier one saved; makeForm replaces form_, destroying the previous form.
class SetupConnectForm : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }

    TIrcConnectForm& makeForm() {
        // The connect callback records host, port and a copy of the shared profile, then returns
        // connectSucceeds, which lets a test make the start fail.
        form_ = std::make_unique<TIrcConnectForm>(
            profile, install.paths(), prompter,
            [this](const std::string& host, const std::string& port) {
                calls.push_back({host, port, profile});
                return connectSucceeds;
            });
        // What a new user types into the empty identity fields; a stored identity stays.
        if (typeIdentity) {
            // Only empty fields get text, so an identity loaded from settings.ini survives; the
            // texts typed equal the placeholders, which is why later checks find them saved as
            // real values.
            const std::pair<const char*, QString> typed[] = {
                {"ConnectEditNick", QStringLiteral("닉네임을써주세요.")},
                {"ConnectEditAltNick", QStringLiteral("닉네임이 이미있을때 사용.")},
                {"ConnectEditName", QStringLiteral("이름을 써주세요.")}};
            for (const auto& [name, text] : typed)
                if (child<QLineEdit>(name)->text().isEmpty()) child<QLineEdit>(name)->setText(text);
        }
        return *form_;
    }
    // Set to false by tests that need the identity fields left empty, such as the first-run check
    // of the placeholders.
    bool typeIdentity = true;
    template <class T>
    T* child(const char* name) {
        // Looks a widget up by object name in the form made last, so it can only be used after
        // makeForm.
        return test::child<T>(*form_, name);
    }
    QComboBox* serverList() { return child<QComboBox>("ServerList"); }
    // Selects by the shown caption; a caption not in the list fails the calling test before the
    // index is changed.
    void selectServer(const QString& caption) {
        int index = serverList()->findText(caption);
        ASSERT_GE(index, 0) << caption.toStdString();
        serverList()->setCurrentIndex(index);
    }
    std::string setting(const char* key) const {
        // Reads [MyInfo] from settings.ini on disk and returns <absent> for a missing key, so
        // checks see what was written rather than what the form holds.
        return IniFile(install.paths().settingsIni()).readString("MyInfo", key, "<absent>");
    }

    TempInstall install;
    ConnectionProfile profile;
    RecordingPrompter prompter;
    std::vector<ConnectCall> calls;
    bool connectSucceeds = true;
    std::unique_ptr<TIrcConnectForm> form_;
};

// The first start shows what goes in each field in grey; nothing is connected with or stored
// until the user has typed it.
TEST_F(SetupConnectForm, FirstRunShowsPlaceholdersAndConnectsWithWhatIsTyped) {
    install.writeFile("servers.ini", "[SERVER0]\r\nADDR=irc.example.org\r\nPORT=6667\r\n");
    // Leaves the identity fields empty so the placeholders can be checked and the first OK can be
    // refused.
    typeIdentity = false;
    TIrcConnectForm& form = makeForm();

    EXPECT_EQ(form.windowTitle(), "서버 접속");
    EXPECT_EQ(child<QPushButton>("OK")->text(), QStringLiteral("접속시작\n(설정도 저장)"));
    struct Field {
        const char* name;
        QString placeholder;
        QString typed;
    };
    const Field fields[] = {
        {"ConnectEditNick", QStringLiteral("닉네임을써주세요."), QStringLiteral("홍길동")},
        {"ConnectEditAltNick", QStringLiteral("닉네임이 이미있을때 사용."), QStringLiteral("hong")},
        {"ConnectEditName", QStringLiteral("이름을 써주세요."), QStringLiteral("길동")},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(child<QLineEdit>(f.name)->text(), QString()) << f.name;
        EXPECT_EQ(child<QLineEdit>(f.name)->placeholderText(), f.placeholder) << f.name;
    }
    EXPECT_EQ(child<QComboBox>("FileResume")->currentText(),
              QStringLiteral("뭘할지 물어보기(수동)"));
    // With nothing stored, the form uses the install's default download folder, and the Download
    // label shows that same path converted from CP949.
    EXPECT_EQ(form.downloadFolder(), install.paths().downloadFolderWithSeparator());
    EXPECT_EQ(child<QLabel>("Download")->text(), cp949::toUnicode(form.downloadFolder()));
    EXPECT_EQ(serverList()->currentText(), "irc.example.org:6667");
    // The profile already holds its defaults as soon as the form is built: user id quib and mode
    // digit 0.
    EXPECT_EQ(profile.userId, "quib");
    EXPECT_EQ(profile.modeDigit, "0");

    form.show();
    // This first click is refused because the nickname is empty: no connect call, one message
    // owned by the form, and settings.ini stays empty.
    child<QPushButton>("OK")->click();
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, k("'닉네임' 칸을 채워주세요."));
    EXPECT_EQ(prompter.messages[0].owner, &form);
    EXPECT_EQ(install.readFile("settings.ini"), "");

    // Real text replaces the empty fields; only now does OK connect and save.
    for (const Field& f : fields) child<QLineEdit>(f.name)->setText(f.typed);
    child<QPushButton>("OK")->click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].host, "irc.example.org");
    EXPECT_EQ(calls[0].port, "6667");
    EXPECT_EQ(calls[0].profile.nickName, k("홍길동"));
    EXPECT_EQ(calls[0].profile.altNickName, "hong");
    EXPECT_EQ(calls[0].profile.realName, k("길동"));
    EXPECT_EQ(calls[0].profile.userId, "quib");
    EXPECT_EQ(calls[0].profile.modeDigit, "0");
    EXPECT_EQ(calls[0].profile.serverPassword, "");
    // A successful start hides the form and ends it as Accepted.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // The saved server is the section name, not its address; EMailAddress holds the user id, and
    // Resume 2 is the asking choice FileResume showed.
    EXPECT_EQ(setting("Server"), "SERVER0");
    EXPECT_EQ(setting("NickName"), k("홍길동"));
    EXPECT_EQ(setting("EMailAddress"), "quib");
    EXPECT_EQ(setting("Download"), install.paths().downloadFolderWithSeparator());
    EXPECT_EQ(setting("Mode"), "0");
    EXPECT_EQ(setting("Resume"), "2");
}

TEST_F(SetupConnectForm, WithoutAServerNeitherConnectsNorSaves) {
    // Both an empty file and one holding only a comment yield an empty server list.
    for (const char* file : {"", "; no servers yet\r\n"}) {
        install.writeFile("servers.ini", file);
        TIrcConnectForm& form = makeForm();
        form.show();
        EXPECT_EQ(serverList()->count(), 0);
        // Cleared per case, so the expected two messages come only from this form's OK and
        // SaveAndExit clicks.
        prompter.messages.clear();
        child<QPushButton>("OK")->click();
        child<QPushButton>("SaveAndExit")->click();

        // Both buttons refuse with the same message, the form stays open with OK enabled, and
        // nothing is written.
        ASSERT_EQ(prompter.messages.size(), 2u);
        for (const RecordingPrompter::Asked& asked : prompter.messages) {
            EXPECT_EQ(asked.text, k("서버를 선택해 주세요."));
            EXPECT_EQ(asked.caption, "Quib");
            EXPECT_EQ(asked.owner, &form);
        }
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(child<QPushButton>("OK")->isEnabled());
        EXPECT_EQ(install.readFile("settings.ini"), "");
    }
}

TEST_F(SetupConnectForm, AnEmptyIdentityFieldStopsTheConnect) {
    install.writeFile("servers.ini", "[SERVER0]\r\nADDR=irc.example.org\r\nPORT=6667\r\n");
    // Each identity field paired with the name its refusal message uses.
    const std::pair<const char*, const char*> edits[] = {{"ConnectEditNick", "닉네임"},
                                                         {"ConnectEditAltNick", "다른닉네임"},
                                                         {"ConnectEditName", "실제이름"}};
    for (const auto& [edit, name] : edits) {
        TIrcConnectForm& form = makeForm();
        form.show();
        prompter.messages.clear();
        // Only this field is cleared; the other two keep the typed identity, so the message names
        // exactly this one field.
        child<QLineEdit>(edit)->clear();
        child<QPushButton>("OK")->click();
        ASSERT_EQ(prompter.messages.size(), 1u) << edit;
        EXPECT_EQ(prompter.messages[0].text, k(std::string("'") + name + "' 칸을 채워주세요."));
        // The empty-field message uses the caption "-_-", unlike the missing-server message, which
        // uses Quib.
        EXPECT_EQ(prompter.messages[0].caption, "-_-");
        EXPECT_EQ(prompter.messages[0].owner, &form);
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(child<QPushButton>("OK")->isEnabled());
        EXPECT_EQ(install.readFile("settings.ini"), "");
    }
}

TEST_F(SetupConnectForm, AFailedStartIsReportedAndTheSettingsAreSavedAnyway) {
    install.writeFile("servers.ini", "[SERVER0]\r\nADDR=nowhere.invalid\r\nPORT=6667\r\n");
    // The callback reports failure, so the form's failure path runs after the connect attempt.
    connectSucceeds = false;
    TIrcConnectForm& form = makeForm();
    form.show();
    child<QLineEdit>("ConnectEditNick")->setText(QStringLiteral("똠방각하"));
    child<QPushButton>("OK")->click();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(prompter.messages.size(), 1u);
    // The failure message has no owner while the form is already hidden; OK stays enabled for
    // another try, and the typed nickname is saved anyway.
    EXPECT_EQ(prompter.messages[0].text, k("접속에러"));
    EXPECT_EQ(prompter.messages[0].caption, "Quib");
    EXPECT_EQ(prompter.messages[0].owner, nullptr);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(child<QPushButton>("OK")->isEnabled());
    EXPECT_EQ(setting("NickName"), k("똠방각하"));
}

// Two servers on one address differ by their port; a description names a server better still.
TEST_F(SetupConnectForm, TheServerListNamesServersByDescriptionOrAddressAndPort) {
    // The expected captions show the rules: a description is trimmed and wins, a blank one falls
    // back, an IPv6 address is bracketed before its port, and a section without PORT shows its
    // address alone.
    install.writeFile("servers.ini", k("[SERVER0]\r\nADDR=127.0.0.1\r\nPORT=6667\r\n"
                                       "[SERVER1]\r\nADDR=127.0.0.1\r\nPORT=6697\r\nTLS=1\r\n"
                                       "[SERVER2]\r\nADDR=127.0.0.1\r\nPORT=7000\r\n"
                                       "DESC=  시험 서버 (로컬)  \r\n"
                                       "[SERVER3]\r\nADDR=::1\r\nPORT=6667\r\n"
                                       "[SERVER4]\r\nADDR=irc.example.org\r\n"
                                       "[SERVER5]\r\nADDR=irc.example.net\r\nPORT=6667\r\n"
                                       "DESC= \r\n"));
    makeForm();
    QStringList shown;
    for (int i = 0; i < serverList()->count(); ++i) shown << serverList()->itemText(i);
    EXPECT_EQ(shown, (QStringList{"127.0.0.1:6667", "127.0.0.1:6697", "시험 서버 (로컬)",
                                  "[::1]:6667", "irc.example.org", "irc.example.net:6667"}));
}

// The stored section is matched ignoring case (server3 picks three); a name that is gone picks the
// section that follows it in name order, SERVER2 giving SERVER3 and SERVER giving SERVER0, and
// names past the end select nothing.
TEST_F(SetupConnectForm, AChosenServerThatIsGoneSelectsByInsertionPosition) {
    install.writeFile(
        "servers.ini",
        "[SERVER0]\r\nADDR=zero\r\n[SERVER1]\r\nADDR=one\r\n[SERVER3]\r\nADDR=three\r\n");
    struct Case {
        const char* stored;
        const char* selected;  // "" for nothing
    } cases[] = {{"SERVER1", "one"}, {"server3", "three"}, {"SERVER2", "three"},
                 {"SERVER", "zero"}, {"SERVER9", ""},      {"ZZZ", ""}};
    for (const Case& c : cases) {
        IniFile(install.paths().settingsIni()).writeString("MyInfo", "Server", c.stored);
        TIrcConnectForm& form = makeForm();
        EXPECT_EQ(serverList()->currentText(), QString::fromUtf8(c.selected)) << c.stored;
        // The stored name is kept as written, even when another server is shown or none is, so it
        // is saved back unchanged until the user picks.
        EXPECT_EQ(form.serverSection(), c.stored);
    }
}

// Whatever order the list shows, connecting reaches the server whose address was chosen, and
// that server's section is what gets saved.
TEST_F(SetupConnectForm, ConnectsToTheChosenServerWhateverTheOrder) {
    // Cases leave TLS off and no client certificate unless they set them; only the secure section
    // does.
    struct Case {
        std::string file;
        const char* address;
        const char* port;
        const char* password;
        const char* section;
        bool tls = false;
        const char* cert = "";
    } cases[] = {
        {twelveServers(), "host2", "7002", "", "SERVER2"},
        {twelveServers(), "host10", "7010", "", "SERVER10"},
        {twelveServers(), "host11", "7011", "", "SERVER11"},
        {twelveServers(), "host9", "7009", "", "SERVER9"},
        {kHandEdited, "zulu", "7026", "secret", "Zulu"},
        {kHandEdited, "one", "7001", "", "SERVER1"},
        {kHandEdited, "alpha", "7100", "", "alpha"},
        {kSecureFirst, "secure", "6697", "", "SERVER0", true, "/home/me/me.pem"},
        {kSecureFirst, "plain", "6667", "", "SERVER1"},
    };
    // In the twelve-server file SERVER10 and SERVER11 sort before SERVER2, so reaching a section
    // by list position instead of by the chosen caption would connect to the wrong host.
    for (const Case& c : cases) {
        install.writeFile("servers.ini", c.file);
        calls.clear();
        TIrcConnectForm& form = makeForm();
        // Captions are address:port here because none of these sections has a description.
        selectServer(QString::fromUtf8(c.address) + u':' + QString::fromUtf8(c.port));
        form.show();
        child<QPushButton>("OK")->click();
        ASSERT_EQ(calls.size(), 1u) << c.address;
        EXPECT_EQ(calls[0].host, c.address);
        EXPECT_EQ(calls[0].port, c.port);
        EXPECT_EQ(calls[0].profile.serverPassword, c.password);
        EXPECT_EQ(calls[0].profile.useTls, c.tls) << c.address;
        EXPECT_EQ(calls[0].profile.certFile, c.cert);
        // The section of the server connected to is what gets saved, for example Zulu for the
        // hand-edited zulu:7026.
        EXPECT_EQ(setting("Server"), c.section);
    }
}

TEST_F(SetupConnectForm, CancelKeepsTheTypingAndWritesNothing) {
    install.writeFile("servers.ini", twelveServers());
    TIrcConnectForm& form = makeForm();
    form.show();
    QTest::keyClicks(child<QLineEdit>("ConnectEditNick"), "typed");
    selectServer("host10:7010");
    // NoSaveExit hides the form without writing settings.ini or changing the profile.
    child<QPushButton>("NoSaveExit")->click();

    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(install.readFile("settings.ini"), "");
    EXPECT_EQ(profile.nickName, "");  // nothing saved, nothing typed before
    // Shown again, the same form still holds its typing; keyClicks appended to the text makeForm
    // had set, so the nick reads as placeholder plus typed.
    form.show();
    EXPECT_EQ(child<QLineEdit>("ConnectEditNick")->text(),
              QStringLiteral("닉네임을써주세요.typed"));
    EXPECT_EQ(serverList()->currentText(), "host10:7010");

    // SaveAndExit writes the kept typing and the chosen section but never calls connect.
    child<QPushButton>("SaveAndExit")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(setting("NickName"), k("닉네임을써주세요.typed"));
    EXPECT_EQ(setting("Server"), "SERVER10");
    EXPECT_TRUE(calls.empty());
}

TEST_F(SetupConnectForm, StoredSettingsComeBackAndGoOutAgain) {
    install.writeFile("servers.ini", twelveServers());
    install.writeFile("settings.ini",
                      k("[MyInfo]\r\nServer=SERVER10\r\nNickName=닉\r\nAltNickName=alt\r\n"
                        "RealName=실명\r\nEMailAddress=someone\r\nDownload=/srv/down\r\n"
                        "Mode=1\r\nResume=2\r\n"));
    TIrcConnectForm& form = makeForm();
    EXPECT_EQ(serverList()->currentText(), "host10:7010");
    // Mode=1 in the file becomes the mode digit 8 in the profile, and 8 is written back as 1 after
    // the click.
    EXPECT_EQ(profile.modeDigit, "8");
    EXPECT_EQ(profile.userId, "someone");
    // Resume=2 from the file selects index 2 in FileResume.
    EXPECT_EQ(child<QComboBox>("FileResume")->currentIndex(), 2);
    EXPECT_EQ(form.downloadFolder(), "/srv/down");

    // Over-long identity texts are kept whole: nothing here has a fixed width to cut them to.
    std::string longNick(70, 'n');
    // Seventy ASCII letters plus Korean text, set as Unicode; both profile and file must hold the
    // whole text in CP949.
    child<QLineEdit>("ConnectEditName")->setText(cp949::toUnicode(longNick + k("가나다")));
    form.show();
    child<QPushButton>("OK")->click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].host, "host10");
    EXPECT_EQ(calls[0].profile.modeDigit, "8");
    EXPECT_EQ(calls[0].profile.nickName, k("닉"));
    EXPECT_EQ(calls[0].profile.realName, longNick + k("가나다"));
    EXPECT_EQ(setting("Mode"), "1");
    EXPECT_EQ(setting("Resume"), "2");
    EXPECT_EQ(setting("RealName"), longNick + k("가나다"));
    EXPECT_EQ(setting("Download"), "/srv/down");
}

TEST_F(SetupConnectForm, ChoosesTheDownloadFolderForALaterSave) {
    install.writeFile("servers.ini", "[SERVER0]\r\nADDR=a\r\nPORT=1\r\n");
    TIrcConnectForm& form = makeForm();
    // The scripted chooser first returns nothing, as a cancelled chooser would, then a folder with
    // a trailing slash.
    prompter.folders.push_back(std::nullopt);
    prompter.folders.push_back(QStringLiteral("/data/받은파일/"));
    child<QPushButton>("Button1")->click();
    // A cancelled choice leaves the default folder in place.
    EXPECT_EQ(form.downloadFolder(), install.paths().downloadFolderWithSeparator());
    child<QPushButton>("Button1")->click();
    ASSERT_EQ(prompter.chooserTitles.size(), 2u);
    EXPECT_EQ(prompter.chooserTitles[0], k("다운로드 받은 파일들을 저장할 폴더를 선택하세요"));
    // The trailing slash is dropped, the folder is held in CP949, and the label shows it in
    // Unicode.
    EXPECT_EQ(form.downloadFolder(), k("/data/받은파일"));
    EXPECT_EQ(child<QLabel>("Download")->text(), QStringLiteral("/data/받은파일"));
    // Choosing changes only the form; nothing is written until DoCloseActExecute saves.
    EXPECT_EQ(install.readFile("settings.ini"), "");
    form.DoCloseActExecute();
    EXPECT_EQ(setting("Download"), k("/data/받은파일"));
}

TEST_F(SetupConnectForm, ChangeFontOpensTheChooserAndTheChoiceIsSaved) {
    install.writeFile("servers.ini", "[SERVER0]\r\nADDR=a\r\nPORT=1\r\n");
    TIrcConnectForm& form = makeForm();
    EXPECT_EQ(child<QLabel>("Font")->text(), QStringLiteral("글꼴 :굴림체, 크기 :10"));
    // The first chooser call is cancelled and the second picks a family and size; the chooser is
    // handed the current font as its start, recorded in fontInitials.
    prompter.fonts.push_back(std::nullopt);
    prompter.fonts.push_back(FontChoice{QStringLiteral("나눔고딕"), 12});
    child<QPushButton>("Button3")->click();
    ASSERT_EQ(prompter.fontInitials.size(), 1u);
    EXPECT_EQ(prompter.fontInitials[0].family, QStringLiteral("굴림체"));
    EXPECT_EQ(prompter.fontInitials[0].pointSize, 10);
    // A cancelled choice leaves the font label unchanged.
    EXPECT_EQ(child<QLabel>("Font")->text(), QStringLiteral("글꼴 :굴림체, 크기 :10"));
    child<QPushButton>("Button3")->click();
    EXPECT_EQ(child<QLabel>("Font")->text(), QStringLiteral("글꼴 :나눔고딕, 크기 :12"));
    EXPECT_EQ(install.readFile("settings.ini"), "");

    // Open panes: one without a font of its own, one with (a channel's from its settings).
    LineStore lines;
    // A pane set with followPaneFont takes the saved main font; one set with setOutputFont keeps
    // its own.
    OutputView following(lines);
    following.followPaneFont(QFont(QStringLiteral("굴림체"), 9));
    OutputView own(lines);
    own.setOutputFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    EXPECT_EQ(following.font().pointSize(), 9);

    // Saving makes the already open following pane change from 9 to 12 points, while the pane with
    // its own font is left as it was.
    form.DoCloseActExecute();
    EXPECT_EQ(setting("MainFontName"), k("나눔고딕"));
    EXPECT_EQ(setting("MainFontSize"), "12");
    // Saved: the following pane shows it at once, the other keeps its own, a new one starts
    // with it.
    EXPECT_EQ(following.font().family(), QStringLiteral("나눔고딕"));
    EXPECT_EQ(following.font().pointSize(), 12);
    EXPECT_EQ(own.font().family(), QStringLiteral("DejaVu Sans"));
    OutputView later(lines);
    later.followPaneFont(QFont(QStringLiteral("굴림체"), 9));
    // A pane created after the save takes the saved font even though it was handed another: 12
    // points, not the 9 passed in.
    EXPECT_EQ(later.font().pointSize(), 12);
    // Opened again, the dialog starts from what was saved.
    TIrcConnectForm& again = makeForm();
    (void)again;
    // makeForm built a new form, which reads the saved font back from settings.ini.
    EXPECT_EQ(child<QLabel>("Font")->text(), QStringLiteral("글꼴 :나눔고딕, 크기 :12"));
}

// The advanced dialog starts on the same server, and what it hands back on "닫기" is what the
// connect dialog connects to; closing it otherwise hands back nothing.
TEST_F(SetupConnectForm, HandsTheSelectionAndIdentityToTheAdvancedDialogAndBack) {
    install.writeFile("servers.ini", twelveServers());
    TIrcConnectForm& form = makeForm();
    selectServer("host10:7010");
    {
        // WhenModal polls while AdvOptionClick runs the dialog's modal loop, so the lambda drives
        // the dialog from inside it; the block's end destroys the driver and stops its polling.
        WhenModal<TConnectFormAdv> drive([&](TConnectFormAdv& adv) {
            auto* list = adv.findChild<QComboBox*>("ServerList");
            // The advanced list shows the bare address, host10, for the connect form's
            // host10:7010.
            EXPECT_EQ(list->currentText(), "host10");
            EXPECT_EQ(adv.findChild<QLineEdit*>("UserID")->text(), "quib");
            EXPECT_FALSE(adv.findChild<QCheckBox*>("InvisibleMode")->isChecked());
            // While the advanced dialog is open the connect form exposes it; once it closes
            // advancedDialog returns nullptr.
            EXPECT_EQ(form.advancedDialog(), &adv);
            list->setCurrentIndex(list->findText("host11"));
            adv.setUserId("Other");
            adv.setInvisible(true);
            // Rejecting throws away the server, user id and invisible changes, as the checks after
            // this block show.
            adv.reject();  // the title-bar button
        });
        form.AdvOptionClick();
        // ran proves the lambda really reached the dialog instead of the deadline rejecting it.
        EXPECT_TRUE(drive.ran());
    }
    EXPECT_EQ(form.advancedDialog(), nullptr);
    EXPECT_EQ(serverList()->currentText(), "host10:7010");
    EXPECT_EQ(profile.userId, "quib");
    EXPECT_EQ(profile.modeDigit, "0");
    {
        WhenModal<TConnectFormAdv> drive([&](TConnectFormAdv& adv) {
            auto* list = adv.findChild<QComboBox*>("ServerList");
            list->setCurrentIndex(list->findText("host11"));
            auto* userId = adv.findChild<QLineEdit*>("UserID");
            userId->clear();
            // keyClicks types through the line edit, so its input rules apply: the result is
            // lower-cased and cut to ten characters, mixedcasea.
            QTest::keyClicks(userId, "MixedCASEandTooLong");
            adv.findChild<QCheckBox*>("InvisibleMode")->setChecked(true);
            // CloseAndSet hands the chosen server and identity back to the connect form.
            adv.findChild<QPushButton*>("CloseAndSet")->click();
        });
        form.AdvOptionClick();
        EXPECT_TRUE(drive.ran());
    }
    // host11 picked in the advanced list becomes host11:7011 in the connect list.
    EXPECT_EQ(serverList()->currentText(), "host11:7011");
    EXPECT_EQ(profile.userId, "mixedcasea");
    // Invisible mode ticked becomes mode digit 8, written to settings.ini as Mode=1.
    EXPECT_EQ(profile.modeDigit, "8");

    form.show();
    child<QPushButton>("OK")->click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].host, "host11");
    EXPECT_EQ(calls[0].profile.userId, "mixedcasea");
    EXPECT_EQ(setting("EMailAddress"), "mixedcasea");
    EXPECT_EQ(setting("Mode"), "1");
    EXPECT_EQ(setting("Server"), "SERVER11");
}

}  // namespace
}  // namespace quib

namespace quib {
namespace {

// The on/off choices: the chat log, time stamps in the panes and DCC offers accepted without
// asking (off unless the user turns them on), and desktop notifications (on unless turned off).
TEST_F(SetupConnectForm, TheOnOffChoicesAreLoadedAndSavedWithTheOtherOptions) {
    // Each choice is checked through a checkbox object name, its caption, the profile member and
    // its default.
    install.writeFile("servers.ini", twelveServers());
    struct Choice {
        const char* key;  // in settings.ini's [MyInfo]
        const char* box;
        const char* caption;
        // A member pointer lets one loop read and compare each boolean in the profile.
        bool ConnectionProfile::*field;
        bool byDefault;  // with no key, or one that is no number
    };
    struct Case {
        const char* stored;  // after the key
        std::optional<bool> loaded;  // none: the default
    };
    for (const Choice& choice :
         {Choice{"ChatLog", "CheckBox2", "채팅 내용을 텍스트 파일로 남기기(모든채널)",
                 &ConnectionProfile::keepChatLog, false},
          Choice{"ShowTime", "ShowTime", "시간 표시", &ConnectionProfile::showTime, false},
          Choice{"DccAutoAccept", "DccAutoAccept", "DCC 요청 자동 수락",
                 &ConnectionProfile::dccAutoAccept, false},
          Choice{"DccPassive", "DccPassive", "방화벽 뒤에 있음 (수동 DCC)",
                 &ConnectionProfile::dccPassive, false},
          Choice{"Notify", "Notify", "알림 표시", &ConnectionProfile::notify, true}}) {
        SCOPED_TRACE(choice.key);
        // Four stored forms per choice: a missing key and a value that is no number give the
        // default, while 1 and 0 give on and off.
        for (const Case& c : {Case{nullptr, std::nullopt}, Case{"=1", true}, Case{"=0", false},
                              Case{"=yes", std::nullopt}}) {
            SCOPED_TRACE(c.stored ? c.stored : "(none)");
            install.writeFile("settings.ini",
                              std::string("[MyInfo]\r\n") +
                                  (c.stored ? std::string(choice.key) + c.stored + "\r\n" : ""));
            // Each case builds a new form, which reads the freshly written file.
            makeForm();
            const bool loaded = c.loaded.value_or(choice.byDefault);
            EXPECT_EQ(child<QCheckBox>(choice.box)->text(), QString::fromUtf8(choice.caption));
            EXPECT_EQ(child<QCheckBox>(choice.box)->isChecked(), loaded);
            EXPECT_EQ(profile.*choice.field, loaded);
        }

        // Cancelled: neither the file nor the profile changes ("yes" reads as the default).
        const bool changed = !choice.byDefault;
        // After the inner loop the file holds =yes, so the loaded value is the default and the
        // opposite counts as a change.
        child<QCheckBox>(choice.box)->setChecked(changed);
        // NoSaveExit leaves the file with yes and the profile with the default.
        child<QPushButton>("NoSaveExit")->click();
        EXPECT_EQ(profile.*choice.field, choice.byDefault);
        EXPECT_EQ(setting(choice.key), "yes");

        // SaveAndExit on the same form writes 1 or 0 and updates the profile.
        child<QPushButton>("SaveAndExit")->click();
        EXPECT_EQ(profile.*choice.field, changed);
        EXPECT_EQ(setting(choice.key), changed ? "1" : "0");
        // In the same section as the dialog's other options.
        EXPECT_EQ(setting("Resume"), "2");
    }
}

// The "Resume" choice shows what a download does now: asking while nothing (or nothing known)
// is stored, else the stored choice.
TEST_F(SetupConnectForm, TheExistingFileChoiceShowsWhatDownloadsDo) {
    install.writeFile("servers.ini", twelveServers());
    struct Case {
        const char* stored;  // nullptr: no key
        int shown;
    };
    // Only 0, 1 and 2 are kept; 7, x and a missing key all show 2, the asking choice.
    for (const Case& c :
         {Case{nullptr, 2}, Case{"0", 0}, Case{"1", 1}, Case{"2", 2}, Case{"7", 2}, Case{"x", 2}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        install.writeFile(
            "settings.ini",
            c.stored ? std::string("[MyInfo]\r\nResume=") + c.stored + "\r\n" : std::string());
        makeForm();
        EXPECT_EQ(child<QComboBox>("FileResume")->currentIndex(), c.shown);
        // The index shown equals the existingFile value readReceivePolicy gives downloads, so the
        // combo order must match that enum's order.
        EXPECT_EQ(c.shown, int(readReceivePolicy(install.paths()).existingFile));
    }
}

// How many lines the panes and the status window keep: the defaults, a stored count, and a
// count out of range (written by hand) brought into it; saved beside the other options.
TEST_F(SetupConnectForm, TheScrollbackCountsAreLoadedBoundedAndSaved) {
    install.writeFile("servers.ini", twelveServers());
    struct Count {
        const char* key;
        const char* box;
        const char* label;
        const char* caption;
        int ConnectionProfile::*field;
        int fallback;
    };
    struct Case {
        const char* stored;  // after the key
        int loaded;          // 0: the count's own default
    };
    for (const Count& count :
         {Count{"ScrollbackLines", "ScrollbackLines", "ScrollbackLabel", "창마다 보관할 줄 수",
                &ConnectionProfile::scrollbackLines, 10000},
          Count{"StatusScrollbackLines", "StatusScrollbackLines", "StatusScrollbackLabel",
                "상태창에 보관할 줄 수", &ConnectionProfile::statusScrollbackLines, 5000}}) {
        SCOPED_TRACE(count.key);
        // Stored counts are brought into 1000..10000000: 5 and -1 become 1000, 999999999 becomes
        // 10000000, and a missing key gives 10000 for panes or 5000 for the status window.
        for (const Case& c : {Case{nullptr, 0}, Case{"=30000", 30000}, Case{"=5", 1000},
                              Case{"=-1", 1000}, Case{"=999999999", 10000000}}) {
            SCOPED_TRACE(c.stored ? c.stored : "(none)");
            install.writeFile("settings.ini",
                              std::string("[MyInfo]\r\n") +
                                  (c.stored ? std::string(count.key) + c.stored + "\r\n" : ""));
            makeForm();
            // A loaded value of 0 selects the count's own default.
            const int expected = c.loaded ? c.loaded : count.fallback;
            EXPECT_EQ(child<QLabel>(count.label)->text(), QString::fromUtf8(count.caption));
            EXPECT_EQ(child<QSpinBox>(count.box)->value(), expected);
            EXPECT_EQ(profile.*count.field, expected);
        }
        // 123456 lies within range, so it reaches the profile and the file unchanged.
        child<QSpinBox>(count.box)->setValue(123456);
        child<QPushButton>("SaveAndExit")->click();
        EXPECT_EQ(profile.*count.field, 123456);
        EXPECT_EQ(setting(count.key), "123456");
        EXPECT_EQ(setting("Resume"), "2");
    }
}

// Highlight words: read from the settings into the field and the profile, spaces and empty
// entries dropped; saved as the field holds them.
TEST_F(SetupConnectForm, HighlightWordsAreLoadedTidiedAndSaved) {
    install.writeFile("servers.ini", twelveServers());
    // Spaces around each word and the empty entries between commas are dropped; the field then
    // shows the words joined by a comma and a space.
    install.writeFile("settings.ini",
                      "[MyInfo]\r\nHighlightWords= quib ,," + cp949::fromUtf8("민수") + ", \r\n");
    makeForm();
    auto* words = child<QLineEdit>("HighlightWords");
    EXPECT_EQ(child<QLabel>("HighlightLabel")->text(), QStringLiteral("강조할 단어 :"));
    EXPECT_EQ(words->text(), QStringLiteral("quib, 민수"));
    EXPECT_EQ(profile.highlightWords, (std::vector<std::string>{"quib", cp949::fromUtf8("민수")}));
    // Saving tidies the field the same way: two words, written joined by a comma and a space.
    words->setText(QStringLiteral("철수,  release "));
    child<QPushButton>("SaveAndExit")->click();
    EXPECT_EQ(profile.highlightWords,
              (std::vector<std::string>{cp949::fromUtf8("철수"), "release"}));
    EXPECT_EQ(setting("HighlightWords"), cp949::fromUtf8("철수, release"));
}

TEST_F(SetupConnectForm, TheAccountIsSavedInTheSettingsAndItsPasswordNeverIs) {
    install.writeFile("servers.ini",
                      "[SERVER0]\r\nADDR=irc.example.org\r\nPORT=6697\r\nCERT=/home/u/me.pem\r\n");
    makeForm();
    auto* account = child<QLineEdit>("SaslAccount");
    auto* password = child<QLineEdit>("SaslPassword");
    auto* required = child<QCheckBox>("SaslRequired");
    EXPECT_EQ(child<QLabel>("SaslAccountLabel")->text(), QStringLiteral("계정"));
    EXPECT_EQ(child<QLabel>("SaslPasswordLabel")->text(), QStringLiteral("계정 암호"));
    EXPECT_EQ(required->text(), QStringLiteral("인증 실패시 접속 끊기"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(account->text().isEmpty());
    EXPECT_FALSE(required->isChecked());

    account->setText(QStringLiteral("계정이름"));
    const QString secret = QStringLiteral("비밀번호-xyzzy");
    password->setText(secret);
    required->setChecked(true);
    // OK connects and saves: the account and the required flag go to settings.ini, while the
    // password reaches the profile as UTF-8.
    child<QPushButton>("OK")->click();

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].profile.saslAccount, k("계정이름"));
    EXPECT_EQ(calls[0].profile.saslPasswordUtf8, secret.toStdString());
    EXPECT_TRUE(calls[0].profile.saslRequired);
    // The chosen server's client certificate goes with the connection (SASL EXTERNAL).
    EXPECT_EQ(calls[0].profile.certFile, "/home/u/me.pem");
    EXPECT_EQ(setting("SaslAccount"), k("계정이름"));
    EXPECT_EQ(setting("SaslRequired"), "1");
    QFile settings(install.paths().settingsIni());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // Only the distinctive part of the password is searched for, since the file holds CP949 text.
    EXPECT_FALSE(settings.readAll().contains("xyzzy")) << "the password is in settings.ini";

    // The keyring, or (where none answers, as here without a desktop) the user's own file;
    // the status note says which.
    const SecretStore store(install.paths().folder(), SecretStore::Keyring::None);
    // The store is built only to learn the file the password would use; when that file exists it
    // must be readable and writable by its owner only.
    const QString file = store.fileFor(QStringLiteral("sasl-password"));
    if (QFile::exists(file)) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(profile.saslPasswordPlaceUtf8, SecretStore::placeNoteUtf8(SecretPlace::File));
    } else {
        EXPECT_EQ(profile.saslPasswordPlaceUtf8,
                  SecretStore::placeNoteUtf8(SecretPlace::Keyring));
    }

    // The next start finds all three again.
    profile = ConnectionProfile();
    // A fresh profile shows the three values come back from storage, the password from where the
    // secret store put it.
    makeForm();
    EXPECT_EQ(child<QLineEdit>("SaslAccount")->text(), QStringLiteral("계정이름"));
    EXPECT_EQ(child<QLineEdit>("SaslPassword")->text(), secret);
    EXPECT_TRUE(child<QCheckBox>("SaslRequired")->isChecked());
    EXPECT_EQ(profile.saslPasswordUtf8, secret.toStdString());
}

// "서버 추가" beside the server box: the added server becomes the choice (in name order);
// cancelled, the box keeps its choice and servers.ini is untouched.
TEST_F(SetupConnectForm, AddServerBesideTheServerBoxSelectsTheServerAdded) {
    install.writeFile("servers.ini", twelveServers());
    TIrcConnectForm& form = makeForm();
    auto* add = child<QPushButton>("AddServer");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("서버 추가"));
    // The button shares the server box's parent widget, placing it beside the box.
    EXPECT_EQ(add->parentWidget(), serverList()->parentWidget());
    selectServer("host10:7010");

    {
        // ServerReset ends the editor without adding, so the choice stays host10 and servers.ini
        // is unchanged byte for byte.
        WhenModal<TAddServer> drive([&](TAddServer& editor) {
            editor.findChild<QLineEdit*>("EditAddress")->setText("changed.example");
            editor.findChild<QPushButton*>("ServerReset")->click();
        });
        add->click();
        EXPECT_TRUE(drive.ran());
    }
    EXPECT_EQ(serverList()->currentText(), "host10:7010");
    EXPECT_EQ(install.readFile("servers.ini"), twelveServers());

    {
        WhenModal<TAddServer> drive([&](TAddServer& editor) {
            EXPECT_EQ(editor.windowTitle(), QStringLiteral("서버 추가"));
            editor.findChild<QLineEdit*>("EditAddress")->setText("abc.example");
            editor.findChild<QLineEdit*>("EditPort")->setText("6668");
            editor.findChild<QPlainTextEdit*>("EditDesc")->setPlainText("new");
            // ServerAdd writes the new section and hands it back to the connect form.
            editor.findChild<QPushButton*>("ServerAdd")->click();
        });
        add->click();
        EXPECT_TRUE(drive.ran());
    }
    // The new server makes thirteen and, having a description, is shown by it.
    EXPECT_EQ(serverList()->count(), 13);
    EXPECT_EQ(serverList()->currentText(), "new");

    form.show();
    child<QPushButton>("OK")->click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].host, "abc.example");
    EXPECT_EQ(calls[0].port, "6668");
    // Connecting to the added server raises no message.
    EXPECT_TRUE(prompter.messages.empty());
}

// "로그인할 때 자동으로 Quib를 실행" follows the desktop's autostart entry: saved ticked, the
// entry starts this program; saved unticked, it is gone; cancelled, nothing changes.
TEST_F(SetupConnectForm, StartAtLoginWritesAndRemovesTheAutostartEntry) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // XDG_CONFIG_HOME points into a temporary folder, so the entry path below is where the
    // autostart entry is written during the test.
    test::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString entry = config.path() + "/autostart/quib.desktop";
    install.writeFile("servers.ini", twelveServers());

    makeForm();
    auto* box = child<QCheckBox>("CheckBox1");
    EXPECT_EQ(box->text(), QStringLiteral("로그인할 때 자동으로 Quib를 실행"));
    EXPECT_FALSE(box->isChecked());
    box->setChecked(true);
    // A cancelled tick writes no entry.
    child<QPushButton>("NoSaveExit")->click();
    EXPECT_FALSE(QFile::exists(entry));

    box->setChecked(true);
    child<QPushButton>("SaveAndExit")->click();
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The Exec line must match Autostart::execLine for the running executable.
    EXPECT_TRUE(QString::fromUtf8(file.readAll())
                    .contains("\nExec=" + Autostart::execLine(QCoreApplication::applicationFilePath()) + "\n"));
    file.close();

    // A new form shows the box ticked after the save.
    makeForm();
    box = child<QCheckBox>("CheckBox1");
    EXPECT_TRUE(box->isChecked());
    box->setChecked(false);
    child<QPushButton>("SaveAndExit")->click();
    // Saving unticked removes the entry, and the whole sequence raises no message.
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(prompter.messages.empty());
}

}  // namespace
}  // namespace quib
