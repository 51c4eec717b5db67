// From an empty server list to a registered connection: the server is added through the server
// list editor, the identity typed into the connect dialog, and "접속시작" connects the real
// server connection to ngircd, where a second client sees who arrived.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "ui/setup/SetupModalDriver.h"
#include "ui/setup/TAddServer.h"
#include "ui/setup/TConnectFormAdv.h"
#include "ui/setup/TIrcConnectForm.h"
#include "ui/app/TIrcMainForm.h"
#include "support/ConnectedMainForm.h"
#include "support/IrcTestClient.h"
#include "support/MainSockHarness.h"
#include "support/Ngircd.h"
#include "support/Widgets.h"

namespace quib {
namespace {

using test::child;
using test::WhenModal;

TEST(SetupWithNgircd, AddsAServerAndConnectsWithTheTypedIdentity) {
    test::MainSockHarness h;
    test::Ngircd server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    test::IrcTestClient peer;
    ASSERT_TRUE(peer.connectAndRegister(server.port(), "watcher"));
    // The socket is created before the form, because the form's connect callback only starts the
    // connection.
    ASSERT_TRUE(h.sock.CreateSocket());

    TIrcConnectForm form(h.profile, h.install.paths(), h.prompter,
                         [&](const std::string& host, const std::string& port) {
                             return h.sock.StartConnect(host, port);
                         });
    // The list starts empty, so the server added below becomes the first entry, SERVER0.
    ASSERT_EQ(form.findChild<QComboBox*>("ServerList")->count(), 0);

    // Each WhenModal handler is set up before the click that opens its dialog. The editor's
    // handler is nested because the editor opens from inside the advanced dialog.
    WhenModal<TConnectFormAdv> advanced([&](TConnectFormAdv& adv) {
        WhenModal<TAddServer> add([&](TAddServer& editor) {
            child<QLineEdit>(editor, "EditAddress")->setText("127.0.0.1");
            child<QLineEdit>(editor, "EditPort")->setText(QString::number(server.port()));
            child<QPlainTextEdit>(editor, "EditDesc")->setPlainText("loopback ngircd");
            child<QPushButton>(editor, "ServerAdd")->click();
        });
        child<QPushButton>(adv, "AddServer")->click();
        EXPECT_TRUE(add.ran());
        auto* list = child<QComboBox>(adv, "ServerList");
        // The entry is picked by its address. The main form's list later shows its description
        // instead.
        list->setCurrentIndex(list->findText("127.0.0.1"));
        auto* userId = child<QLineEdit>(adv, "UserID");
        // Clearing first leaves only the typed "Tester" in the field. It comes back as user
        // "~tester" in WHOIS and as "tester" under EMailAddress.
        userId->clear();
        QTest::keyClicks(userId, "Tester");
        // Checking this box is what the test expects to become Mode=true in settings.ini and the
        // profile's modeDigit of "8".
        child<QCheckBox>(adv, "InvisibleMode")->setChecked(true);
        child<QPushButton>(adv, "CloseAndSet")->click();
    });
    form.show();
    child<QPushButton>(form, "AdvOption")->click();
    ASSERT_TRUE(advanced.ran());
    EXPECT_EQ(child<QComboBox>(form, "ServerList")->currentText(), "loopback ngircd");

    child<QLineEdit>(form, "ConnectEditNick")->setText("typednick");
    child<QLineEdit>(form, "ConnectEditAltNick")->setText("othernick");
    child<QLineEdit>(form, "ConnectEditName")->setText(QStringLiteral("실제 이름"));
    // A hidden form and an empty prompter after OK mean the connect went ahead without an error
    // box.
    child<QPushButton>(form, "OK")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(h.prompter.messages.empty());

    // The connect started by the OK button goes through the callback to the harness socket, so the
    // harness state shows its progress.
    ASSERT_TRUE(h.waitForState(ConnectionState::Connected, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return h.statusText().find(" 001 typednick ") != std::string::npos; }, 10000))
        << h.statusText();
    ASSERT_TRUE(peer.sendLine("WHOIS typednick"));
    auto whois = peer.waitForLine(" 311 watcher typednick ");
    ASSERT_TRUE(whois.has_value());
    // The real name is matched as CP949 bytes, since the server relays the bytes the program sent.
    EXPECT_NE(whois->find("typednick ~tester 127.0.0.1 * :" + cp949::fromUtf8("실제 이름")),
              std::string::npos)
        << *whois;
    // ngircd ignores the mode field of USER; what registration read is the profile's.
    EXPECT_EQ(h.profile.modeDigit, "8");

    // The server added through the editor is saved as SERVER0 with its description, and
    // MyInfo/Server names that section.
    EXPECT_EQ(IniFile(h.install.paths().serversIni()).readString("SERVER0", "DESC", ""),
              "loopback ngircd");
    IniFile settings(h.install.paths().settingsIni());
    EXPECT_EQ(settings.readString("MyInfo", "Server", ""), "SERVER0");
    EXPECT_EQ(settings.readString("MyInfo", "EMailAddress", ""), "tester");
    EXPECT_TRUE(settings.readBool("MyInfo", "Mode", false));
}

// While connected the connect dialog opens for the settings; its connect button keeps the
// connection when the server is the same one.
TEST(SetupWithNgircd, SettingsOpenWhileConnectedAndTheSameServerKeepsItsConnection) {
    test::ConnectedMainForm app;
    ASSERT_TRUE(app.server.isRunning()) << app.server.output().toStdString();
    // The server list gets the same address and port as the live connection, so the dialog's
    // choice is the server already connected to.
    app.install.writeFile("servers.ini", "[SERVER0]\r\nADDR=127.0.0.1\r\nPORT=" +
                                             std::to_string(app.server.port()) + "\r\n");
    ASSERT_TRUE(app.connectAs("stayer"));
    // The spy counts state changes from here on, so a count of zero later means the connection
    // never dropped or restarted.
    QSignalSpy states(&app.mainSock(), &MainSock::stateChanged);
    bool opened = false;
    WhenModal<TIrcConnectForm> dialog([&](TIrcConnectForm& form) {
        opened = form.isVisible();
        form.OnCreateActExecute();  // the server list written after the program started
        child<QLineEdit>(form, "ConnectEditNick")->setText("stayer");
        child<QLineEdit>(form, "ConnectEditAltNick")->setText("stayer_");
        child<QLineEdit>(form, "ConnectEditName")->setText("Stayer");
        child<QPushButton>(form, "OK")->click();
        // If OK left the dialog open, rejecting it ends the modal loop so the test cannot hang.
        if (form.isVisible()) form.reject();
    });
    auto* settings = app.form().findChild<QAction*>("ConnectSettings");
    ASSERT_NE(settings, nullptr);
    settings->trigger();
    ASSERT_TRUE(dialog.ran());
    EXPECT_TRUE(opened);
    // The pause gives any late disconnect or reconnect time to emit a state change before the
    // count is checked.
    QTest::qWait(300);
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(app.mainSock().state(), ConnectionState::Connected);
    // The session is still registered, so no new registration took place behind the unchanged
    // state.
    EXPECT_TRUE(app.mainSock().registered());
}

}  // namespace
}  // namespace quib
