// The program and irssi on one real IRC server: files both ways, active and passive, with the
// download prompt answered; a chat irssi offers; and refusals both ways.  Every DCC address in
// play is on loopback: irssi listens and offers 127.0.0.1 only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/channel/LineStore.h"
#include "core/dcc/DccConnectionList.h"
#include "core/dcc/transfer_fixture.h"
#include "core/platform/Cp949.h"
#include "core/session/MainSock.h"
#include "support/ConnectedMainForm.h"
#include "support/IrssiPeer.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/dcc/DccWindows.h"
#include "ui/dcc/TDCCChatAskForm.h"
#include "ui/dcc/TDCCChatForm.h"
#include "ui/dcc/TDCCHowToForm.h"
#include "ui/dcc/TDCCSendForm.h"

namespace quib::test {
namespace {

// Each wait for a window, a prompt or an irssi event gives up after ten seconds, so a lost message
// fails the test instead of hanging it.
constexpr int kWaitMs = 10000;

// The open transfer windows of the program.
std::vector<TDCCSendForm*> transferWindows() {
    // Every call scans all top-level widgets afresh, so windows closed since an earlier call drop
    // out, and hidden transfer windows are left out.
    std::vector<TDCCSendForm*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TDCCSendForm*>(w); form && form->isVisible())
            found.push_back(form);
    return found;
}

// Waits for the download prompt of an offer and presses one of its buttons.
bool answerDownloadPrompt(const char* button) {
    // prompt stays null until a poll finds a visible prompt; if several transfer windows show one,
    // the last in the scan is taken.
    TDCCHowToForm* prompt = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (TDCCSendForm* form : transferWindows())
                if (form->howToForm() && form->howToForm()->isVisible()) prompt = form->howToForm();
            return prompt != nullptr;
        },
        kWaitMs);
    // The result of qWaitFor is ignored; a timeout leaves prompt null and is caught here instead.
    if (!prompt) return false;
    // button is the object name of a push button on the prompt, such as "Receive" or "Decline"; a
    // name the prompt lacks makes the helper return false instead of clicking nothing.
    auto* pressed = prompt->findChild<QPushButton*>(button);
    if (!pressed) return false;
    QTest::mouseClick(pressed, Qt::LeftButton);
    return true;
}

bool idle(ConnectedMainForm& app) {
    // Queued deferred deletions run first, so objects already scheduled for deletion are gone
    // before the record list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return app.form().core().dcc()->records().empty();
}

// Each test gets its own ngircd server and the program connected to it as quib through
// ConnectedMainForm, plus an irssi client registered on that server as peer.
class DccWithIrssi : public ::testing::Test {
protected:
    void SetUp() override {
        // Without an irssi binary the whole suite is skipped rather than failed.
        if (!IrssiPeer::available()) GTEST_SKIP() << "irssi is not installed";
        ASSERT_TRUE(quib.server.isRunning()) << quib.server.output().toStdString();
        ASSERT_TRUE(quib.connectAs("quib"));
        // irssi starts only after the program has registered, so both nicks exist on the server
        // before any DCC command names the other.
        irssi = std::make_unique<IrssiPeer>(quib.server.port(), "peer");
        ASSERT_TRUE(irssi->waitRegistered()) << irssi->events();
        // The folder is made and stored in settings.ini as MyInfo/Download with a trailing slash;
        // the checks below look for received files at downloads() + "/name".
        QDir().mkpath(downloads());
        IniFile settings(quib.install.paths().settingsIni());
        settings.writeString("MyInfo", "Download", downloads().toStdString() + "/");
    }
    QString downloads() { return quib.install.path("down"); }
    // A file irssi offers us, in its folder.
    QString irssiFile(const QString& name, const std::string& bytes) {
        // The file goes into irssi's own folder, and its full path is what /dcc send is given.
        const QString path = irssi->path(name);
        writeBytes(path, bytes);
        return path;
    }
    void offerToIrssi(const QString& path) {
        // Queues the path with the test prompter, where the offer picks up its file choice without
        // a real dialog.
        quib.prompter.files.push_back(path);
        // "SSND" offers a file to peer; the chat test makes the same call with "SCHT" to offer a
        // chat.
        quib.mainSock().StartDccOffer("SSND", "peer");
    }
    // irssi's event log, added to failure messages so a failed wait shows what irssi saw.
    std::string irssiSays() { return irssi->events(); }

    ConnectedMainForm quib;
    std::unique_ptr<IrssiPeer> irssi;
};

TEST_F(DccWithIrssi, FilesBothWaysActiveAndPassive) {
    // irssi offers passively (port 0 and a token): asked first, we listen and answer, and irssi
    // connects to us.
    const std::string first = patternBytes(700 * 1000, 3);
    // With -passive, irssi sends port 0 and a token, so the program must listen itself and answer
    // with its own port.
    irssi->command("/dcc send -passive quib " + irssiFile("passive.bin", first).toStdString());
    ASSERT_TRUE(answerDownloadPrompt("Receive")) << irssiSays();
    const auto answer = irssi->waitForEvent("ctcp quib SEND passive.bin 2130706433 ");
    ASSERT_TRUE(answer) << irssiSays();
    // A " 0 " would mean the answer repeated the passive port instead of naming the port the
    // program listens on.
    EXPECT_EQ(answer->find(" 0 "), std::string::npos)
        << "our answer names a real port: " << *answer;
    // patternBytes made 700000 bytes, so both numbers in irssi's closed event must read 700000 for
    // a complete transfer.
    ASSERT_TRUE(irssi->waitForEvent("closed SEND quib 700000 700000")) << irssiSays();
    // Waiting until no DCC record is left before reading the file makes sure the next offer does
    // not start while this transfer is still open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(quib); }, kWaitMs));
    EXPECT_TRUE(readBytes(downloads() + "/passive.bin") == first);

    // irssi offers actively: asked first, we connect.
    const std::string second = patternBytes(300 * 1000, 4);
    irssi->command("/dcc send quib " + irssiFile("active.bin", second).toStdString());
    ASSERT_TRUE(answerDownloadPrompt("Receive")) << irssiSays();
    ASSERT_TRUE(irssi->waitForEvent("closed SEND quib 300000 300000")) << irssiSays();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(quib); }, kWaitMs));
    EXPECT_TRUE(readBytes(downloads() + "/active.bin") == second);

    // We offer actively; irssi gets it.
    const std::string third = patternBytes(500 * 1000, 5);
    const QString ours = quib.install.path("ours.bin");
    writeBytes(ours, third);
    offerToIrssi(ours);
    const auto request = irssi->waitForEvent("request GET quib 127.0.0.1 ");
    ASSERT_TRUE(request) << irssiSays();
    // An active offer puts a real port after the address; port 0 would mark a passive one, which
    // the fourth case expects.
    EXPECT_EQ(request->find(" 127.0.0.1 0 "), std::string::npos) << *request;
    irssi->command("/dcc get quib");
    ASSERT_TRUE(irssi->waitForEvent("closed GET quib 500000 500000")) << irssiSays();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(quib); }, kWaitMs));
    EXPECT_TRUE(readBytes(irssi->downloadFolder() + "/ours.bin") == third);

    // We offer passively (the connect dialog's choice): irssi listens and answers, we connect.
    quib.form().profile().dccPassive = true;
    const std::string fourth = patternBytes(400 * 1000, 6);
    const QString passive = quib.install.path("ours passive.bin");
    writeBytes(passive, fourth);
    offerToIrssi(passive);
    const auto passiveRequest = irssi->waitForEvent("request GET quib 127.0.0.1 0 ");
    ASSERT_TRUE(passiveRequest) << irssiSays();
    irssi->command("/dcc get quib");
    ASSERT_TRUE(irssi->waitForEvent("closed GET quib 400000 400000")) << irssiSays();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(quib); }, kWaitMs));
    // The space in "ours passive.bin" arrives at irssi as an underscore, so the check reads
    // ours_passive.bin.
    EXPECT_TRUE(readBytes(irssi->downloadFolder() + "/ours_passive.bin") == fourth);
    // None of the four transfers raised a message to the user.
    EXPECT_TRUE(quib.prompter.messages.empty());
}

TEST_F(DccWithIrssi, AChatIrssiOffersIsAskedAboutThenCarriesTextBothWays) {
    irssi->command("/dcc chat quib");
    // Exactly one chat prompt must appear; it is found in the main form's DCC window list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return quib.form().dccWindows()->chatPrompts().size() == 1; },
                                kWaitMs))
        << irssiSays();
    // The offer is accepted by clicking the prompt's AcceptChat button, as a user would.
    QTest::mouseClick(
        quib.form().dccWindows()->chatPrompts().front()->findChild<QPushButton*>("AcceptChat"),
        Qt::LeftButton);
    ASSERT_TRUE(irssi->waitForEvent("connected CHAT quib")) << irssiSays();
    const std::vector<TDCCChatForm*> chats = quib.form().dccWindows()->chatWindows();
    // The one accepted chat must open exactly one chat window.
    ASSERT_EQ(chats.size(), 1u);
    DccChat& chat = chats.front()->chat();

    // =quib is irssi's target for its DCC chat with quib, so this text travels over the DCC link
    // and not through the server.
    irssi->command("/msg =quib hello from irssi");
    // waitForLine returns a negative index when the line never shows; our conversation prefixes
    // the peer's text with <peer>.
    ASSERT_GE(waitForLine(chat.conversation(), QStringLiteral("<peer> hello from irssi")), 0);
    chat.say("hello from quib");
    ASSERT_TRUE(irssi->waitForEvent("chat quib hello from quib")) << irssiSays();
}

TEST_F(DccWithIrssi, OurPassiveChatOfferIsAnsweredByIrssiListeningAndWeConnect) {
    quib.form().profile().dccPassive = true;
    quib.mainSock().StartDccOffer("SCHT", "peer");
    // Port 0 in the request marks our offer as passive, so irssi has to listen and send its own
    // address.
    const auto request = irssi->waitForEvent("request CHAT quib 127.0.0.1 0 ");
    ASSERT_TRUE(request) << irssiSays();
    // irssi accepts our offer with the same command it uses to start a chat; it then listens and
    // the program connects.
    irssi->command("/dcc chat quib");
    ASSERT_TRUE(irssi->waitForEvent("connected CHAT quib")) << irssiSays();
    const std::vector<TDCCChatForm*> chats = quib.form().dccWindows()->chatWindows();
    ASSERT_EQ(chats.size(), 1u);
    irssi->command("/msg =quib reached you");
    ASSERT_GE(
        waitForLine(chats.front()->chat().conversation(), QStringLiteral("<peer> reached you")), 0);
}

TEST_F(DccWithIrssi, RefusalsGoBothWays) {
    // We decline irssi's file and its chat: irssi hears DCC REJECT and drops its offers.
    irssi->command("/dcc send quib " + irssiFile("unwanted.bin", "x").toStdString());
    // The Decline button on the download prompt refuses the file.
    ASSERT_TRUE(answerDownloadPrompt("Decline")) << irssiSays();
    ASSERT_TRUE(irssi->waitForEvent("ctcpreply quib REJECT SEND unwanted.bin")) << irssiSays();
    // 0 of the file's 1 byte was sent before irssi dropped its offer.
    ASSERT_TRUE(irssi->waitForEvent("closed SEND quib 0 1")) << irssiSays();
    // A declined file must leave nothing in the download folder.
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/unwanted.bin"));
    irssi->command("/dcc chat quib");
    ASSERT_TRUE(QTest::qWaitFor([&] { return quib.form().dccWindows()->chatPrompts().size() == 1; },
                                kWaitMs));
    QTest::mouseClick(
        quib.form().dccWindows()->chatPrompts().front()->findChild<QPushButton*>("DeclineChat"),
        Qt::LeftButton);
    // The rejection names the offer with the word chat, as irssi's DCC CHAT offer does.
    ASSERT_TRUE(irssi->waitForEvent("ctcpreply quib REJECT CHAT chat")) << irssiSays();
    ASSERT_TRUE(irssi->waitForEvent("closed CHAT quib")) << irssiSays();

    // irssi closes our waiting offer: it says DCC REJECT, and our window says the peer refused.
    const QString ours = quib.install.path("refused.bin");
    writeBytes(ours, patternBytes(1000));
    offerToIrssi(ours);
    ASSERT_TRUE(irssi->waitForEvent("request GET quib")) << irssiSays();
    // irssi closes the GET before ever accepting it, and this must reach our transfer window as a
    // refusal.
    irssi->command("/dcc close get quib");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The refusal text is looked for in the status label of each visible transfer window.
            for (TDCCSendForm* form : transferWindows())
                if (form->findChild<QLabel*>("LabelStatus")->text() ==
                    QStringLiteral("상대가 거절했습니다"))
                    return true;
            return false;
        },
        kWaitMs))
        << irssiSays();
}

}  // namespace
}  // namespace quib::test
