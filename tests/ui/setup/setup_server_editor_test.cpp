// The server list editor: adding, editing and deleting servers of servers.ini.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <map>
#include <string>

#include "core/platform/IniFile.h"
#include "core/setup/ServerList.h"
#include "support/RecordingPrompter.h"
#include "ui/setup/SetupModalDriver.h"
#include "ui/setup/TAddServer.h"
#include "ui/setup/TConnectFormAdv.h"
#include "support/TestApp.h"
#include "support/TextCodes.h"
#include "support/Widgets.h"

namespace quib {
namespace {

using test::child;
using test::k;
using test::TempInstall;
using test::WhenModal;

// Builds twelve sections SERVER0 to SERVER11 in file order, each with address hostN, port 7000+N
// and description descN. Sorted by name, SERVER10 and SERVER11 come right after SERVER1.
std::string twelveServers() {
    std::string file;
    for (int i = 0; i < 12; ++i)
        file += "[SERVER" + std::to_string(i) + "]\r\nADDR=host" + std::to_string(i) +
                "\r\nPORT=" + std::to_string(7000 + i) + "\r\nDESC=desc" + std::to_string(i) +
                "\r\n";
    return file;
}

// A list whose sections are neither numbered in order nor all named SERVERn. Only Zulu has a
// password and a description, and no section has TLS or an encoding key.
const char* kHandEdited =
    "[SERVER7]\r\nADDR=seven\r\nPORT=7007\r\n"
    "[Zulu]\r\nADDR=zulu\r\nPORT=7026\r\nPASS=secret\r\nDESC=z\r\n"
    "[SERVER1]\r\nADDR=one\r\nPORT=7001\r\n";

// Sets all four editor fields at once. Callers pass an empty QString to leave the password blank.
void fill(TAddServer& editor, const QString& address, const QString& port, const QString& pass,
          const QString& desc) {
    child<QLineEdit>(editor, "EditAddress")->setText(address);
    child<QLineEdit>(editor, "EditPort")->setText(port);
    child<QLineEdit>(editor, "EditPass")->setText(pass);
    child<QPlainTextEdit>(editor, "EditDesc")->setPlainText(desc);
}

// Gives each test a fresh temporary install, a recording prompter and an advanced-options dialog
// built on both.
class SetupServerEditor : public ::testing::Test {
protected:
    // Looked up anew on each call, so callers always get the combo box the dialog holds now.
    QComboBox* list() { return child<QComboBox>(adv, "ServerList"); }
    void select(const QString& address) {
        int index = list()->findText(address);
        // A missing entry stops the calling helper and reports the address that was searched for.
        ASSERT_GE(index, 0) << address.toStdString();
        list()->setCurrentIndex(index);
    }
    // Reads the list from disk each time, so checks always see what was last written and never a
    // cached copy.
    ServerList servers() const { return ServerList(install.paths().serversIni()); }

    // The dialog below is a member, so the application must exist before any member is made.
    struct ApplicationFirst {
        // Members are built in declaration order, so this one runs ensureApplication before
        // install, prompter and adv exist. The install and the prompter must also come before adv,
        // which takes both in its constructor.
        ApplicationFirst() { test::ensureApplication(); }
    } application_;
    TempInstall install;
    RecordingPrompter prompter;
    // Constructed with the fixture, so every test starts with one dialog that it refills through
    // showServers or fillServerList.
    TConnectFormAdv adv{install.paths(), prompter};
};

TEST_F(SetupServerEditor, AddsServersOneAfterTheOther) {
    // An empty section name leaves no server chosen beforehand.
    adv.showServers({});
    EXPECT_EQ(adv.windowTitle(), QStringLiteral("고급 옵션"));
    for (int i = 0; i < 12; ++i) {
        // The driver is armed before the click that opens the editor modally, and it fills and
        // submits the form from inside that modal run.
        WhenModal<TAddServer> drive([&](TAddServer& editor) {
            EXPECT_EQ(editor.windowTitle(), QStringLiteral("서버 추가"));
            EXPECT_EQ(child<QGroupBox>(editor, "ServerEditor")->title(),
                      QStringLiteral("서버 추가"));
            EXPECT_EQ(child<QPushButton>(editor, "ServerAdd")->text(), QStringLiteral("추가"));
            EXPECT_EQ(child<QLineEdit>(editor, "EditPort")->text(), "6667");
            fill(editor, QStringLiteral("host%1").arg(i), QStringLiteral("%1").arg(7000 + i),
                 i == 3 ? QStringLiteral("pw") : QString(),
                 QStringLiteral("첫 줄\n둘째 줄\r\n셋째"));
            child<QPushButton>(editor, "ServerAdd")->click();
        });
        adv.AddServerClick();
        // Without this check a modal that never opened would pass silently, because the
        // expectations inside the lambda would never run.
        ASSERT_TRUE(drive.ran());
        // The server just added is the one selected.
        EXPECT_EQ(list()->currentText(), QStringLiteral("host%1").arg(i));
    }
    // File order.
    EXPECT_EQ(list()->count(), 12);
    // New servers are appended, so host11 comes last rather than sorting between host1 and host2.
    EXPECT_EQ(list()->itemText(11), "host11");
    std::vector<std::string> sections = servers().sectionsInFileOrder();
    ASSERT_EQ(sections.size(), 12u);
    EXPECT_EQ(sections[0], "SERVER0");
    EXPECT_EQ(sections[11], "SERVER11");
    ServerList::Server third = servers().read("SERVER3");
    EXPECT_EQ(third.address, "host3");
    EXPECT_EQ(third.port, "7003");
    EXPECT_EQ(third.password, "pw");
    // The typed description held both a bare \n and a \r\n pair; each break is stored as one space
    // on a single line.
    EXPECT_EQ(third.description, k("첫 줄 둘째 줄 셋째"));
    // Twelve adds with valid fields should never raise a message.
    EXPECT_TRUE(prompter.messages.empty());
}

// Every case runs under both Add and Update. Each must show exactly one message naming the first
// empty field, put the caret in that field, keep the editor open and leave the file byte for byte
// as it was.
TEST_F(SetupServerEditor, RefusesToStoreWithoutDescriptionAddressOrPort) {
    struct Case {
        const char* address;
        const char* port;
        const char* desc;
        // Fields are checked in the order address, port, description, so the all-empty case names
        // the address.
        const char* field;  // named by the box and given the caret
    } cases[] = {{"", "6667", "d", "EditAddress"},
                 {"   ", "6667", "d", "EditAddress"},
                 {"host", "", "d", "EditPort"},
                 {"host", "6667", "", "EditDesc"},
                 {"", "", "", "EditAddress"}};
    // The box label used inside the message for each field name.
    const std::map<std::string, std::string> names = {
        {"EditAddress", "서버주소"}, {"EditPort", "서버포트"}, {"EditDesc", "서버 설명"}};
    for (const Case& c : cases) {
        for (TAddServer::Purpose purpose :
             {TAddServer::Purpose::Add, TAddServer::Purpose::Update}) {
            // The file is rewritten for each run so the byte comparison below always has the same
            // starting point.
            install.writeFile("servers.ini", "[SERVER0]\r\nADDR=old\r\nPORT=1\r\nDESC=x\r\n");
            TAddServer editor(install.paths(), prompter, purpose);
            editor.loadSection("SERVER0");
            editor.show();
            // Cleared after loadSection and show, so only the message raised by the click is
            // counted.
            prompter.messages.clear();
            fill(editor, QString::fromUtf8(c.address), QString::fromUtf8(c.port), {},
                 QString::fromUtf8(c.desc));
            child<QPushButton>(editor, "ServerAdd")->click();
            // The case of three spaces for the address also lands here, so an address made only of
            // blanks counts as empty.
            ASSERT_EQ(prompter.messages.size(), 1u);
            EXPECT_EQ(prompter.messages[0].text, k("'" + names.at(c.field) + "' 칸을 채워주세요."));
            EXPECT_EQ(prompter.messages[0].caption, "-_-");
            EXPECT_EQ(prompter.messages[0].owner, &editor);
            EXPECT_EQ(editor.focusWidget(), editor.findChild<QWidget*>(c.field));
            EXPECT_TRUE(editor.isVisible());
            // A refused save must not even touch the file, so it still has no PASS key added.
            EXPECT_EQ(install.readFile("servers.ini"),
                      "[SERVER0]\r\nADDR=old\r\nPORT=1\r\nDESC=x\r\n");
        }
    }
    // Before any click the empty required fields say that they are.
    TAddServer editor(install.paths(), prompter, TAddServer::Purpose::Add);
    // These hints appear on a fresh Add editor before anything is clicked.
    for (const char* name : {"EditAddress", "EditPort"})
        EXPECT_EQ(editor.findChild<QLineEdit*>(name)->placeholderText(), "꼭 써야 합니다");
    EXPECT_TRUE(editor.findChild<QPlainTextEdit*>("EditDesc")
                    ->placeholderText()
                    .startsWith(QStringLiteral("꼭 써야 합니다")));
}

// Bare and bracketed IPv6 forms are both stored exactly as typed, while blanks and tabs around any
// address are trimmed. A hidden editor after the click means the save went through.
TEST_F(SetupServerEditor, TakesIPv6AddressesAndDropsSpacesAroundTheAddress) {
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {{"::1", "::1"},
                 {"[::1]", "[::1]"},
                 {" ::1 ", "::1"},
                 {" irc.example.net\t", "irc.example.net"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // An empty file means each new server becomes SERVER0, which the read below depends on.
        install.writeFile("servers.ini", "");
        TAddServer editor(install.paths(), prompter, TAddServer::Purpose::Add);
        editor.show();
        fill(editor, QString::fromUtf8(c.typed), "6667", {}, "loopback");
        child<QPushButton>(editor, "ServerAdd")->click();
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(servers().read("SERVER0").address, c.stored);
    }
    EXPECT_TRUE(prompter.messages.empty());
}

// The encoding is the server's own: shown when editing, stored as ENCODING, and a section
// that never named one stays without it while it is CP949.
TEST_F(SetupServerEditor, EncodingPerServer) {
    // SERVER1 names its encoding in lower case, yet it still reads as UTF-8 below.
    install.writeFile("servers.ini",
                      "[SERVER0]\r\nADDR=old\r\nPORT=1\r\nDESC=x\r\n"
                      "[SERVER1]\r\nADDR=new\r\nPORT=2\r\nDESC=y\r\nENCODING=utf-8\r\n");
    EXPECT_FALSE(servers().read("SERVER0").utf8);
    EXPECT_TRUE(servers().read("SERVER1").utf8);
    struct Case {
        const char* section;
        int shownIndex;  // what the box shows when the editor opens
        int chosenIndex;
        std::string fileAfter;
    };
    // The cases run one after the other on the same file. Saving SERVER0 as CP949 adds only PASS=
    // and no ENCODING line, and choosing UTF-8 then appends ENCODING=UTF-8. The third case finds
    // SERVER0 already UTF-8; saving SERVER1 as CP949 rewrites its existing ENCODING line in place
    // and appends PASS= after it.
    const Case cases[] = {
        {"SERVER0", 0, 0,
         "[SERVER0]\r\nADDR=old\r\nPORT=1\r\nDESC=x\r\nPASS=\r\n"
         "[SERVER1]\r\nADDR=new\r\nPORT=2\r\nDESC=y\r\nENCODING=utf-8\r\n"},
        {"SERVER0", 0, 1,
         "[SERVER0]\r\nADDR=old\r\nPORT=1\r\nDESC=x\r\nPASS=\r\nENCODING=UTF-8\r\n"
         "[SERVER1]\r\nADDR=new\r\nPORT=2\r\nDESC=y\r\nENCODING=utf-8\r\n"},
        {"SERVER1", 1, 0,
         "[SERVER0]\r\nADDR=old\r\nPORT=1\r\nDESC=x\r\nPASS=\r\nENCODING=UTF-8\r\n"
         "[SERVER1]\r\nADDR=new\r\nPORT=2\r\nDESC=y\r\nENCODING=CP949\r\nPASS=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " -> " + std::to_string(c.chosenIndex));
        TAddServer editor(install.paths(), prompter, TAddServer::Purpose::Update);
        editor.loadSection(c.section);
        auto* box = child<QComboBox>(editor, "EncodingBox");
        // Index 0 is CP949 and index 1 is UTF-8, which is what shownIndex and chosenIndex refer
        // to.
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), "CP949");
        EXPECT_EQ(box->itemText(1), "UTF-8");
        EXPECT_EQ(box->currentIndex(), c.shownIndex);
        box->setCurrentIndex(c.chosenIndex);
        child<QPushButton>(editor, "ServerAdd")->click();
        EXPECT_EQ(install.readFile("servers.ini"), c.fileAfter);
    }
    // A new server starts as CP949.
    TAddServer fresh(install.paths(), prompter, TAddServer::Purpose::Add);
    EXPECT_EQ(child<QComboBox>(fresh, "EncodingBox")->currentText(), "CP949");
}

// Out of range, non-numeric and negative ports each raise one message with the editor's caption,
// keep the editor open and leave the file empty.
TEST_F(SetupServerEditor, TakesOnlyPortsFromOneTo65535AndSaysSoInKorean) {
    for (const char* port : {"0", "65536", "99999", "66x", "-1"}) {
        SCOPED_TRACE(port);
        install.writeFile("servers.ini", "");
        TAddServer editor(install.paths(), prompter, TAddServer::Purpose::Add);
        editor.show();
        prompter.messages.clear();
        fill(editor, "host", QString::fromUtf8(port), {}, "d");
        child<QPushButton>(editor, "ServerAdd")->click();
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].text, k("포트는 1에서 65535 사이의 숫자로 써주세요."));
        EXPECT_EQ(prompter.messages[0].caption, k("서버 추가"));
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(install.readFile("servers.ini"), "");
    }
    // Both ends of the range are accepted with no message, and the port is written as typed.
    for (const char* port : {"1", "65535"}) {
        install.writeFile("servers.ini", "");
        TAddServer editor(install.paths(), prompter, TAddServer::Purpose::Add);
        editor.show();
        prompter.messages.clear();
        fill(editor, "host", QString::fromUtf8(port), {}, "d");
        child<QPushButton>(editor, "ServerAdd")->click();
        EXPECT_TRUE(prompter.messages.empty()) << port;
        EXPECT_NE(install.readFile("servers.ini").find(std::string("PORT=") + port),
                  std::string::npos);
    }
}

TEST_F(SetupServerEditor, SaysSoAndStaysOpenWhenTheListCannotBeWritten) {
    // A folder at the file's path makes the save fail while the fields are still valid.
    ASSERT_TRUE(QDir().mkpath(install.path("servers.ini")));  // a folder where the file goes
    TAddServer editor(install.paths(), prompter, TAddServer::Purpose::Add);
    editor.show();
    fill(editor, "host", "6667", {}, "desc");
    child<QPushButton>(editor, "ServerAdd")->click();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, k("서버 목록을 저장하지 못했습니다."));
    EXPECT_EQ(prompter.messages[0].owner, &editor);
    // After the failure the editor stays open, so nothing the user typed is lost.
    EXPECT_TRUE(editor.isVisible());
}

// The list may be in name order (handed over from the connect dialog) or in file order (after
// a change); either way the server edited or deleted is the one the user picked.
TEST_F(SetupServerEditor, EditsTheSelectedServerWhateverTheOrder) {
    // In the twelve-server file SERVER10 and SERVER2 sit in different places in name order and in
    // file order. In the hand-edited file, Zulu and SERVER1 cover a section that is not named
    // SERVERn and one that comes last in the file.
    struct Case {
        std::string file;
        const char* address;
        const char* section;
        const char* port;
    } cases[] = {{twelveServers(), "host10", "SERVER10", "7010"},
                 {twelveServers(), "host2", "SERVER2", "7002"},
                 {kHandEdited, "zulu", "Zulu", "7026"},
                 {kHandEdited, "one", "SERVER1", "7001"}};
    for (const Case& c : cases) {
        install.writeFile("servers.ini", c.file);
        // Opening the list on a section selects it; select then confirms the entry can also be
        // found by its text.
        adv.showServers(c.section);
        EXPECT_EQ(list()->currentText(), QString::fromUtf8(c.address));
        select(QString::fromUtf8(c.address));
        // The password is never typed in the editor, so saving must keep whatever was stored
        // before.
        std::string before = servers().read(c.section).password;
        WhenModal<TAddServer> drive([&](TAddServer& editor) {
            EXPECT_EQ(editor.windowTitle(), QStringLiteral("서버 편집"));
            EXPECT_EQ(child<QPushButton>(editor, "ServerAdd")->text(), QStringLiteral("저장"));
            EXPECT_EQ(editor.editedSection(), c.section);
            EXPECT_EQ(child<QLineEdit>(editor, "EditAddress")->text(),
                      QString::fromUtf8(c.address));
            EXPECT_EQ(child<QLineEdit>(editor, "EditPort")->text(), QString::fromUtf8(c.port));
            child<QLineEdit>(editor, "EditAddress")->setText("edited");
            child<QPlainTextEdit>(editor, "EditDesc")->setPlainText("new\ndesc");
            child<QPushButton>(editor, "ServerAdd")->click();
        });
        // Editing rewrites the chosen section and adds none, so the section count stays at 3 or
        // 12.
        adv.EditServerClick();
        ASSERT_TRUE(drive.ran());
        ServerList::Server after = servers().read(c.section);
        EXPECT_EQ(after.address, "edited") << c.section;
        EXPECT_EQ(after.port, c.port);
        EXPECT_EQ(after.password, before);
        // The \n between the two lines is stored as one space.
        EXPECT_EQ(after.description, "new desc");
        EXPECT_EQ(servers().sectionsInFileOrder().size(), c.file == kHandEdited ? 3u : 12u);
        // The edited server stays selected.
        EXPECT_EQ(list()->currentText(), "edited");
    }
}

// ServerReset closes the editor without saving. The file stays byte for byte as it was and the
// selection stays on zulu.
TEST_F(SetupServerEditor, CancellingTheEditorWritesNothing) {
    install.writeFile("servers.ini", kHandEdited);
    adv.showServers("Zulu");
    WhenModal<TAddServer> drive([&](TAddServer& editor) {
        child<QLineEdit>(editor, "EditAddress")->setText("changed");
        child<QPushButton>(editor, "ServerReset")->click();
    });
    adv.EditServerClick();
    ASSERT_TRUE(drive.ran());
    EXPECT_EQ(install.readFile("servers.ini"), kHandEdited);
    EXPECT_EQ(list()->currentText(), "zulu");
}

TEST_F(SetupServerEditor, EditingNeedsASelection) {
    install.writeFile("servers.ini", kHandEdited);
    // With an empty name nothing is selected, so the edit click must stop with a message instead
    // of opening the editor.
    adv.showServers({});
    adv.EditServerClick();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, k("편집할 서버를 골라주세요."));
    EXPECT_EQ(prompter.messages[0].caption, "Quib");
    EXPECT_EQ(prompter.messages[0].owner, &adv);
}

// The prompter hands out queued answers in order; each delete click asks once, and only a Yes
// removes anything.
TEST_F(SetupServerEditor, DeletesTheSelectedServerOnlyWhenConfirmed) {
    install.writeFile("servers.ini", twelveServers());
    // Name order, as handed over from the connect dialog: SERVER10 sits at position 2.
    ServerList all = servers();
    // In name order the sections run SERVER0, SERVER1, SERVER10, SERVER11, SERVER2 and so on, so
    // SERVER10 is at index 2.
    TConnectFormAdv::fillServerList(*list(), all, all.sectionsByName(), "SERVER10");
    ASSERT_EQ(list()->currentIndex(), 2);

    prompter.answers.push_back(Answer::No);
    adv.DeleteServerClick();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, k("정말로 이 주소를 지울까요?"));
    EXPECT_EQ(prompter.messages[0].caption, "Quib");
    EXPECT_EQ(prompter.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(prompter.messages[0].owner, &adv);
    // After the No, all twelve sections are still on disk.
    EXPECT_EQ(servers().sectionsInFileOrder().size(), 12u);

    prompter.answers.push_back(Answer::Yes);
    adv.DeleteServerClick();
    std::vector<std::string> left = servers().sectionsInFileOrder();
    EXPECT_EQ(left.size(), 11u);
    EXPECT_EQ(std::count(left.begin(), left.end(), "SERVER10"), 0);
    EXPECT_EQ(list()->findText("host10"), -1);
    EXPECT_EQ(list()->count(), 11);
    // After a delete nothing is selected, which sets up the next click.
    EXPECT_EQ(list()->currentIndex(), -1);

    // With nothing selected the question still comes, and nothing goes.
    prompter.answers.push_back(Answer::Yes);
    // With no selection the third click still asks, raising the message count to 3, yet the file
    // keeps 11 sections and the list keeps 11 entries.
    adv.DeleteServerClick();
    EXPECT_EQ(prompter.messages.size(), 3u);
    EXPECT_EQ(servers().sectionsInFileOrder().size(), 11u);
    EXPECT_EQ(list()->count(), 11);

    // The numbers of deleted sections are not reused.
    EXPECT_EQ(servers().newSectionName(), "SERVER12");
}

// Stored IDs are shown in lower case and cut to ten characters: ABCdef becomes abcdef and
// abcdefghijKLM becomes abcdefghij. Typing follows the same rule, so HeLLo World and more ends as
// hello worl, which is ten characters including the space.
TEST_F(SetupServerEditor, UserIdIsSmallLettersAndAtMostTenCharacters) {
    struct Case {
        const char* stored;
        const char* shown;
    } cases[] = {{"quib", "quib"}, {"ABCdef", "abcdef"}, {"abcdefghijKLM", "abcdefghij"}, {"", ""}};
    for (const Case& c : cases) {
        adv.setUserId(c.stored);
        EXPECT_EQ(child<QLineEdit>(adv, "UserID")->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(adv.userId(), c.shown);
    }
    auto* edit = child<QLineEdit>(adv, "UserID");
    edit->clear();
    adv.show();
    // keyClicks sends real key events, so the rule is tested on typing and not only on setText.
    QTest::keyClicks(edit, "HeLLo World and more");
    EXPECT_EQ(edit->text(), "hello worl");
    EXPECT_EQ(adv.userId(), "hello worl");
}

// Ticking UseTls turns on the certificate field and changes the port only when it is 6667 or
// empty, making it 6697. 7000 and 6697 stay as they are.
TEST_F(SetupServerEditor, ASecureServerIsStoredWithItsCertificateAndShownWithALock) {
    // An old file without the key reads as plain; the tick proposes the secure port only over
    // the plain one or an empty field.
    install.writeFile("servers.ini", kHandEdited);
    EXPECT_FALSE(servers().read("Zulu").useTls);
    struct PortCase {
        const char* typed;
        const char* afterTick;
    } ports[] = {{"6667", "6697"}, {"", "6697"}, {"7000", "7000"}, {"6697", "6697"}};
    for (const PortCase& c : ports) {
        TAddServer editor(install.paths(), prompter, TAddServer::Purpose::Add);
        child<QLineEdit>(editor, "EditPort")->setText(QString::fromUtf8(c.typed));
        EXPECT_FALSE(child<QLineEdit>(editor, "EditCertFile")->isEnabled());
        child<QCheckBox>(editor, "UseTls")->click();
        EXPECT_EQ(child<QLineEdit>(editor, "EditPort")->text(), QString::fromUtf8(c.afterTick));
        EXPECT_TRUE(child<QLineEdit>(editor, "EditCertFile")->isEnabled());
    }

    adv.showServers("Zulu");
    // The queued path is the one ChooseCert gets back from the prompter instead of a real file
    // dialog.
    prompter.files.push_back(QStringLiteral("/home/user/내인증서.pem"));
    WhenModal<TAddServer> secure([&](TAddServer& editor) {
        EXPECT_EQ(child<QCheckBox>(editor, "UseTls")->text(), QStringLiteral("SSL/TLS 보안 접속"));
        EXPECT_EQ(child<QPushButton>(editor, "ChooseCert")->text(), QStringLiteral("인증서 선택…"));
        child<QCheckBox>(editor, "UseTls")->click();
        child<QPushButton>(editor, "ChooseCert")->click();
        child<QPushButton>(editor, "ServerAdd")->click();
    });
    adv.EditServerClick();
    ASSERT_TRUE(secure.ran());
    const std::string file = install.readFile("servers.ini");
    // The raw file is searched so the check covers the key as written, not only its value after
    // reading back.
    EXPECT_NE(file.find("TLS=1\r\n"), std::string::npos) << file;
    ServerList::Server zulu = servers().read("Zulu");
    EXPECT_TRUE(zulu.useTls);
    // Zulu's 7026 is neither 6667 nor empty, so ticking TLS kept it.
    EXPECT_EQ(zulu.port, "7026");  // a port of its own stays
    EXPECT_EQ(zulu.certFile, k("/home/user/내인증서.pem"));
    EXPECT_TRUE(zulu.hasClientCertificate());

    adv.showServers("Zulu");
    const int secureItem = list()->findText("zulu");
    const int plainItem = list()->findText("one");
    // Only TLS servers get an icon and a tooltip; the plain entry has neither an icon nor any
    // tooltip data.
    EXPECT_FALSE(list()->itemIcon(secureItem).isNull());
    EXPECT_EQ(list()->itemData(secureItem, Qt::ToolTipRole).toString(),
              QStringLiteral("SSL/TLS 보안 접속"));
    EXPECT_TRUE(list()->itemIcon(plainItem).isNull());
    EXPECT_FALSE(list()->itemData(plainItem, Qt::ToolTipRole).isValid());

    // Opened again, the editor shows what is stored; unticked, the server is plain again.
    WhenModal<TAddServer> plain([&](TAddServer& editor) {
        EXPECT_TRUE(child<QCheckBox>(editor, "UseTls")->isChecked());
        EXPECT_EQ(child<QLineEdit>(editor, "EditPort")->text(), "7026");
        EXPECT_EQ(child<QLineEdit>(editor, "EditCertFile")->text(),
                  QStringLiteral("/home/user/내인증서.pem"));
        // Unticking and saving drops TLS, and the check below shows the client certificate no
        // longer counts either.
        child<QCheckBox>(editor, "UseTls")->click();
        child<QPushButton>(editor, "ServerAdd")->click();
    });
    adv.EditServerClick();
    ASSERT_TRUE(plain.ran());
    EXPECT_FALSE(servers().read("Zulu").useTls);
    EXPECT_FALSE(servers().read("Zulu").hasClientCertificate());
}

}  // namespace
}  // namespace quib
