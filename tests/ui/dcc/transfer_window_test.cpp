// The transfer window and the download prompt: what they show, how often the labels change,
// and what each answer of the prompt does.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "core/channel/LineStore.h"
#include "core/dcc/ReceivePolicy.h"
#include "core/dcc/transfer_fixture.h"
#include "support/LoopbackServer.h"
#include "support/RecordingPrompter.h"
#include "support/PosixStream.h"
#include "ui/dcc/DccTransferWindows.h"
#include "ui/dcc/TDCCHowToForm.h"
#include "ui/dcc/TDCCSendForm.h"

using namespace quib;
using namespace quib::test;

namespace {

QString text(QWidget* window, const char* name) {
    auto* label = window->findChild<QLabel*>(name);
    EXPECT_NE(label, nullptr) << name;
    return label ? label->text() : QString();
}

struct Windows : ::testing::Test {
    TransferPlace place;
    RecordingIrcServer server{"me", kLoopback};
    DccConnectionList connections;
    RecordingPrompter prompter;
    LineStore statusLog;
    std::unique_ptr<DccTransferWindows> windows;
    LoopbackServer peer;
    int nextId = 1;

    Windows() {
        windows = std::make_unique<DccTransferWindows>(server, connections, place.install.paths(),
                                                       prompter, statusLog);
    }
    ~Windows() override {
        windows.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    DCCSock& offer(const std::string& name, uint64_t size, const std::string& nick = "peer") {
        DCCSock& r = connections.add(nextId++);
        r.kind = "SEND";
        r.argument = name;
        r.peerAddress = kLoopbackText;
        r.peerPort = std::to_string(peer.port());
        r.sizeText = std::to_string(size);
        r.peerNick = nick;
        return r;
    }
    TDCCSendForm* windowOf(const DCCSock& r) { return qobject_cast<TDCCSendForm*>(r.sendWindow); }
    bool waitGone(int id) {
        return QTest::qWaitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return connections.findById(id) == nullptr;
            },
            kWaitMs);
    }
};

// The file chooser answer comes from prompter.files, so this path is what the send window offers;
// both the title and the file-name label show it, and the file-name label carries it as its
// tooltip too.
TEST_F(Windows, SendingWindowShowsTheFileAndWaits) {
    const QString path = place.install.path("up load.bin");
    writeBytes(path, patternBytes(2048));
    prompter.files.push_back(path);
    DCCSock& r = connections.add(nextId++);
    r.kind = "SSND";
    r.peerNick = "friend";
    const int id = r.id;
    // openTransfer on an SSND record asks the prompter for a file, opens the window and has the
    // server send its lines; the wait for an answer leaves Button1 disabled.
    ASSERT_TRUE(windows->openTransfer(r));
    TDCCSendForm* w = windowOf(r);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "DCCSendForm");
    EXPECT_EQ(w->windowTitle(), "Quib DCC파일 전송 - friend: up load.bin");
    EXPECT_EQ(w->size(), QSize(368, 232));
    EXPECT_EQ(text(w, "SRFlag"), "DCC 파일업로드");
    EXPECT_EQ(text(w, "Label4"), "받는사람 : ");
    EXPECT_EQ(text(w, "LabelNickName"), "friend");
    EXPECT_EQ(text(w, "LabelFileName"), path);
    EXPECT_EQ(w->findChild<QLabel*>("LabelFileName")->toolTip(), path);
    // 2048 bytes is exactly 2 * 1024, so the size label reads 2K.
    EXPECT_EQ(text(w, "LabelFileSize"), "2048Bytes (2K)");
    EXPECT_EQ(text(w, "Label5"), "보낸용량 : ");
    EXPECT_TRUE(w->findChild<QLabel*>("Label3")->isHidden());
    EXPECT_TRUE(w->findChild<QLabel*>("LabelSavePlace")->isHidden());
    EXPECT_EQ(text(w, "LabelStatus"), "상대방의 응답을 기다리는중...");
    EXPECT_FALSE(w->findChild<QPushButton*>("Button1")->isEnabled());
    ASSERT_EQ(server.lines.size(), 2u);
    // The space in "up load.bin" goes out as an underscore in the offered name; only the second of
    // the two server lines is checked.
    EXPECT_NE(server.lines[1].find("DCC SEND up_load.bin "), std::string::npos);

    // "TransferCalcel" is the cancel button's object name as the window has it.
    QTest::mouseClick(w->findChild<QPushButton*>("TransferCalcel"), Qt::LeftButton);
    EXPECT_TRUE(waitGone(id));
}

// With prompter.files empty the chooser returns nothing; the record was the first added, so its id
// is 1.
TEST_F(Windows, CancelledFileChooserClosesTheWindowAndOffersNothing) {
    DCCSock& r = connections.add(nextId++);
    r.kind = "SSND";
    r.peerNick = "friend";
    ASSERT_TRUE(windows->openTransfer(r));
    EXPECT_TRUE(waitGone(1));
    EXPECT_TRUE(server.lines.empty());
}

TEST_F(Windows, ReceivingWindowShowsProgressMidTransfer) {
    // With Resume at 1 and no file of that name, the offer goes ahead without a prompt, so the
    // peer is connected to straight after openTransfer.
    place.setResume(1);
    DCCSock& r = offer("movie.avi", 3 * 1048576);
    ASSERT_TRUE(windows->openTransfer(r));
    TDCCSendForm* w = windowOf(r);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(peer.accept());
    // The status label changes only once the connection is up, so the test waits for it before
    // sending any bytes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(w, "LabelStatus") == "전송중"; }, kWaitMs));
    EXPECT_EQ(w->windowTitle(), "Quib DCC파일 받기 - peer: movie.avi");
    EXPECT_EQ(text(w, "SRFlag"), "DCC 파일 다운로드");
    EXPECT_EQ(text(w, "LabelFileName"), "movie.avi");
    EXPECT_EQ(text(w, "LabelFileSize"), "3145728Bytes (3M)");
    EXPECT_EQ(text(w, "Label4"), "보낸사람");
    EXPECT_EQ(text(w, "Label5"), "받은용량");
    ASSERT_TRUE(peer.connection().send(patternBytes(1048576)));
    auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
    // 1048576 of 3145728 bytes is a third of the file; 100 * 1048576 / 3145728 = 33.3, shown as
    // 33.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 33; }, kWaitMs));
    EXPECT_EQ(bar->toolTip(), "진행률 : 33%");
    EXPECT_EQ(text(w, "LabelFileNowSize"), "1048576Bytes (1M)");
    // Closing the peer's side before all 3145728 bytes arrive ends the transfer. The last status
    // line then names the peer and gives both the full size and the 1 MB received.
    peer.connection().close();
    EXPECT_TRUE(waitGone(1));
    ASSERT_GT(statusLog.lineCount(), 0);
    EXPECT_EQ(statusLog.text(statusLog.lineCount() - 1),
              "*** 전송 실패: movie.avi (peer 님과의 연결이 끊어졌습니다, 3145728Bytes (3M) 중 "
              "1048576Bytes (1M))");
}

// A finished download says so in the status window with where it is, and offers its folder;
// the window showed the folder while it ran.
TEST_F(Windows, AFinishedDownloadIsToldWithItsPlaceAndOffersTheFolder) {
    place.setResume(1);
    DCCSock& r = offer("done.bin", 3000, "kim");
    ASSERT_TRUE(windows->openTransfer(r));
    // QPointer lets later checks notice if the window has been deleted.
    QPointer<TDCCSendForm> w = windowOf(r);
    ASSERT_TRUE(w);
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(w, "LabelStatus") == "전송중"; }, kWaitMs));
    // The save folder is read while the transfer runs; the completion line must end with this
    // folder joined to the file name.
    const QString folder = text(w, "LabelSavePlace");
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_FALSE(w->findChild<QLabel*>("LabelSavePlace")->isHidden());
    EXPECT_TRUE(w->findChild<QPushButton*>("Button1")->isEnabled());
    ASSERT_TRUE(peer.connection().send(patternBytes(3000)));
    EXPECT_TRUE(waitGone(r.id));
    ASSERT_GT(statusLog.lineCount(), 0);
    const QString told = statusLog.text(statusLog.lineCount() - 1);
    // 3000 / 1024 = 2.9, cut down to 2K in the size text.
    EXPECT_TRUE(told.startsWith("*** 전송 완료: done.bin (3000Bytes (2K), ")) << told.toStdString();
    EXPECT_TRUE(told.endsWith(" - 저장된 곳: " + folder + "/done.bin")) << told.toStdString();
    QWidget* done = nullptr;
    // The completion box is a top-level widget of its own, found by object name among the visible
    // ones.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "DownloadDone" && top->isVisible()) done = top;
    ASSERT_NE(done, nullptr);
    EXPECT_NE(done->findChild<QPushButton*>("OpenFolder"), nullptr);
    done->close();
}

// A file name is the peer's text: shown as it was written, never read as markup.
TEST_F(Windows, AFileNameWithMarkupIsShownAsWritten) {
    place.setResume(1);
    // Offered name with a markup tag; the label and the completion box must use plain text so the
    // tag shows as characters.
    DCCSock& r = offer("<font color=white>x.bin", 10);
    ASSERT_TRUE(windows->openTransfer(r));
    QPointer<TDCCSendForm> w = windowOf(r);
    ASSERT_TRUE(w);
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(w, "LabelStatus") == "전송중"; }, kWaitMs));
    auto* name = w->findChild<QLabel*>("LabelFileName");
    EXPECT_EQ(name->text(), "<font color=white>x.bin");
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    ASSERT_TRUE(peer.connection().send(patternBytes(10)));
    EXPECT_TRUE(waitGone(r.id));
    QMessageBox* done = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "DownloadDone" && top->isVisible())
            done = qobject_cast<QMessageBox*>(top);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->textFormat(), Qt::PlainText);
    done->close();
}

// Calls progressChanged directly, without a peer, to test how the labels are rate-limited.
TEST_F(Windows, LabelsChangeAtMostTenTimesASecond) {
    place.setResume(2);
    DCCSock& r = offer("x.bin", 10000);
    ASSERT_TRUE(windows->openTransfer(r));
    TDCCSendForm* w = windowOf(r);
    // The first report is shown at once. 1000 is below 1024, so the text has no unit part, only a
    // trailing space.
    w->progressChanged(1000, 10000);
    EXPECT_EQ(text(w, "LabelFileNowSize"), "1000Bytes ");
    // 4000 more reports arrive at once; none may reach the label before the limit's interval has
    // passed.
    for (uint64_t n = 1001; n <= 5000; ++n) w->progressChanged(n, 10000);
    EXPECT_EQ(text(w, "LabelFileNowSize"), "1000Bytes ") << "updated faster than 10 a second";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return text(w, "LabelFileNowSize") != "1000Bytes "; }, kWaitMs));
    // When the held update fires it shows the last report, 5000: 5000 / 1024 = 4.9, cut to 4K. The
    // bar shows 5000 / 10000 = 50.
    EXPECT_EQ(text(w, "LabelFileNowSize"), "5000Bytes (4K)") << "the latest figure is shown";
    EXPECT_EQ(w->findChild<QProgressBar*>("ProgressBar1")->value(), 50);
}

TEST_F(Windows, PromptIsFilledAndShowsTheExistingFile) {
    place.setResume(2);
    // A 1536-byte file already in the download folder makes the prompt show its "Already" section
    // for the existing copy.
    writeBytes(place.downloaded("have.zip"), std::string(1536, 'h'));
    DCCSock& r = offer("have.zip", 3145728, "sender");
    ASSERT_TRUE(windows->openTransfer(r));
    // With Resume at 2 the prompt opens without any click; it belongs to the transfer window and
    // is not modal.
    TDCCHowToForm* p = windowOf(r)->howToForm();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_FALSE(p->isModal());
    EXPECT_EQ(p->objectName(), "DCCHowToForm");
    EXPECT_EQ(p->windowTitle(), "파일 받기 - sender: have.zip");
    EXPECT_EQ(text(p, "Panel2"), "sender님이 파일을 보내려고 합니다.");
    EXPECT_EQ(text(p, "Label3"), "보내는사람의 닉네임: sender");
    EXPECT_EQ(text(p, "Label4"), "보내는사람의 IP주소: 127.0.0.1");
    EXPECT_EQ(text(p, "NewName"), "파일이름: have.zip");
    EXPECT_EQ(text(p, "NewSizeMade"), "용량: 3145728Bytes (3M)");
    EXPECT_TRUE(p->findChild<QWidget*>("Already")->isVisible());
    EXPECT_EQ(text(p, "OriginalName"), "have.zip");
    // 1536 / 1024 = 1.5, cut to 1K. Only the opening of this label is checked, because the rest
    // follows the file's time.
    EXPECT_TRUE(text(p, "OriginalSizeMade").startsWith("1536Bytes (1K), 20"));
    EXPECT_TRUE(p->findChild<QPushButton*>("Resume")->isEnabled());
    EXPECT_TRUE(p->findChild<QPushButton*>("OkOrSaveAs")->isDefault());

    // When the name already exists, the prompt offers Resume, Overwrite or Save As instead of
    // Receive.
    EXPECT_FALSE(p->findChild<QPushButton*>("Receive")->isVisible());

    // A new name: 받기 beside 다른이름으로 저장 and the refusal, nothing to resume or overwrite.
    DCCSock& fresh = offer("new.zip", 10, "sender");
    ASSERT_TRUE(windows->openTransfer(fresh));
    TDCCHowToForm* q = windowOf(fresh)->howToForm();
    EXPECT_FALSE(q->findChild<QWidget*>("Already")->isVisible());
    EXPECT_FALSE(q->findChild<QPushButton*>("Resume")->isEnabled());
    auto* receive = q->findChild<QPushButton*>("Receive");
    ASSERT_NE(receive, nullptr);
    EXPECT_TRUE(receive->isVisible());
    EXPECT_EQ(receive->text(), "받기");
    EXPECT_TRUE(receive->isDefault());
    for (const char* name : {"Resume", "Overwrite", "CheckBox2"})
        EXPECT_FALSE(q->findChild<QWidget*>(name)->isVisible()) << name;
    for (const char* name : {"OkOrSaveAs", "Decline"})
        EXPECT_TRUE(q->findChild<QWidget*>(name)->isVisible()) << name;
}

// Every offer the user has not said yes to opens the prompt, whatever Resume says; Resume
// picks its default answer for an existing file.
TEST_F(Windows, PromptOpensForEveryOfferNotYetAccepted) {
    struct Case {
        int resume;
        bool exists;
        const char* defaultButton;
    };
    // For a new name the default is always Receive. For an existing file, Resume 0, 1 and 2 make
    // Resume, Overwrite and OkOrSaveAs the default.
    const Case cases[] = {
        {0, false, "Receive"}, {1, false, "Receive"},  {2, false, "Receive"},
        {0, true, "Resume"},   {1, true, "Overwrite"}, {2, true, "OkOrSaveAs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.resume) + (c.exists ? " existing" : " new"));
        place.setResume(c.resume);
        QFile::remove(place.downloaded("d.bin"));
        if (c.exists) writeBytes(place.downloaded("d.bin"), "12345");
        LoopbackServer sender;
        DCCSock& r = offer("d.bin", 100);
        r.peerPort = std::to_string(sender.port());
        // asking marks the offer as one the user has not yet agreed to, so the prompt opens even
        // with Resume at 0 or 1.
        r.asking = true;
        const int id = r.id;
        ASSERT_TRUE(windows->openTransfer(r));
        TDCCHowToForm* p = windowOf(r)->howToForm();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isVisible());
        EXPECT_TRUE(p->findChild<QPushButton*>(c.defaultButton)->isDefault());
        // Within 200 ms the sender's listener must see no connection: nothing connects before an
        // answer, and no file is made.
        EXPECT_FALSE(sender.accept(200)) << "connected before an answer";
        EXPECT_EQ(QFileInfo::exists(place.downloaded("d.bin")), c.exists);
        EXPECT_TRUE(server.lines.empty());
        // Closing the window behind the prompt is a no too.
        windowOf(*connections.findById(id))->close();
        EXPECT_TRUE(waitGone(id));
        ASSERT_EQ(server.lines.size(), 1u);
        EXPECT_NE(server.lines[0].find("DCC REJECT SEND d.bin"), std::string::npos);
        // Lines are cleared so each case starts with none counted.
        server.lines.clear();
    }
}

TEST_F(Windows, PromptButtons) {
    struct Case {
        const char* button;
        bool dontAsk;
        const char* expectLine;  // in the line sent, or nullptr for none
        // With dontAsk checked, the answer is stored as the Resume setting: Resume stores 0 and
        // Overwrite stores 1. Decline with dontAsk leaves it at 2.
        int resumeSetting;       // written to settings.ini; -1: unchanged
        bool connects;
        bool existing = true;  // f.bin is in the download folder
    };
    const Case cases[] = {
        {"Resume", true, "DCC RESUME file.ext", 0, false},
        {"Overwrite", true, nullptr, 1, true},
        {"Overwrite", false, nullptr, -1, true},
        {"Decline", true,
         "NOTICE peer :\x01"
         "DCC REJECT SEND f.bin\x01\r\n",
         -1, false},
        {"OkOrSaveAs", false, nullptr, -1, true},
        {"Receive", false, nullptr, -1, true, false},
        {"Decline", false, "DCC REJECT SEND f.bin", -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.dontAsk ? " remembered" : "") +
                     (c.existing ? "" : " new"));
        place.setResume(2);
        QFile::remove(place.downloaded("f.bin"));
        if (c.existing) writeBytes(place.downloaded("f.bin"), "12345");
        server.lines.clear();
        // A chooser answer is queued so OkOrSaveAs has a path to save to. It is cleared at the end
        // of each case so an unused answer cannot carry over.
        prompter.files.push_back(place.install.path("saved.bin"));
        prompter.saveStarts.clear();
        LoopbackServer sender;
        DCCSock& r = offer("f.bin", 100);
        r.peerPort = std::to_string(sender.port());
        const int id = r.id;
        ASSERT_TRUE(windows->openTransfer(r));
        TDCCHowToForm* p = windowOf(r)->howToForm();
        p->findChild<QCheckBox*>("CheckBox2")->setChecked(c.dontAsk);
        // A single click decides the offer; the checkbox state is set first so the click sees it.
        QTest::mouseClick(p->findChild<QPushButton*>(c.button), Qt::LeftButton);
        if (c.expectLine) {
            ASSERT_EQ(server.lines.size(), 1u);
            EXPECT_NE(server.lines[0].find(c.expectLine), std::string::npos);
        } else {
            EXPECT_TRUE(server.lines.empty());
        }
        // 2 is the default when the setting is missing, and also the value each case starts from.
        EXPECT_EQ(IniFile(place.install.paths().settingsIni()).readInteger("MyInfo", "Resume", 2),
                  c.resumeSetting < 0 ? 2 : c.resumeSetting);
        // An expected connection waits the full kWaitMs. A refused one waits only 200 ms, so the
        // negative cases stay short.
        EXPECT_EQ(sender.accept(c.connects ? kWaitMs : 200), c.connects);
        if (std::string(c.button) == "Receive") {
            EXPECT_TRUE(QFileInfo::exists(place.downloaded("f.bin")));
        }
        if (std::string(c.button) == "OkOrSaveAs") {
            // Save As opens the chooser at the path the file would have taken in the download
            // folder, and writes the bytes to the chosen path.
            ASSERT_EQ(prompter.saveStarts.size(), 1u);
            EXPECT_EQ(prompter.saveStarts[0], place.downloaded("f.bin"));
            EXPECT_TRUE(QFileInfo::exists(place.install.path("saved.bin")));
        }
        // A decline removes the record by itself. Every other answer leaves it until its window is
        // closed.
        if (std::string(c.button) == "Decline") {
            EXPECT_TRUE(waitGone(id));
        } else {
            ASSERT_NE(connections.findById(id), nullptr);
            windowOf(*connections.findById(id))->close();
            EXPECT_TRUE(waitGone(id));
        }
        prompter.files.clear();
    }
}

// The engines only report their problems: the window puts them in a box of its own, once,
// and closes.  Receiving also shows that the opener hands on the Download setting.
TEST_F(Windows, EngineProblemsBecomeBoxesOfTheWindow) {
    struct Case {
        const char* kind;
        const char* expectText;  // UTF-8, found in the box
    };
    const Case cases[] = {
        {"SEND", "다운로드 폴더가 없어서 파일을 받을 수 없습니다.\n"},
        {"SSND", "파일을 열 수 없습니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        prompter.messages.clear();
        place.setResume(1);
        // The download folder is pointed at a path that is never created, so a SEND has nowhere to
        // write. An SSND is given "missing.bin", which is never written, as its file.
        place.setDownloadFolder(place.install.path("gone").toStdString());
        prompter.files.push_back(place.install.path("missing.bin"));
        DCCSock& r = offer("x.bin", 10);
        r.kind = c.kind;
        const int id = r.id;
        ASSERT_TRUE(windows->openTransfer(r));
        // The window pointer is kept before the record goes away, and is only compared with the
        // box's owner, never used.
        QObject* window = r.sendWindow;
        ASSERT_EQ(prompter.messages.size(), 1u);
        // Prompter messages hold CP949 text, so the expected UTF-8 text is converted before
        // searching.
        EXPECT_NE(prompter.messages[0].text.find(cp949::fromUtf8(c.expectText)), std::string::npos)
            << prompter.messages[0].text;
        EXPECT_EQ(prompter.messages[0].caption, cp949::fromUtf8("DCC 파일전송 에러"));
        EXPECT_EQ(prompter.messages[0].owner, window);
        // After the one box the window closes and the record leaves the list, with no line sent to
        // the server.
        EXPECT_TRUE(waitGone(id));
        EXPECT_TRUE(server.lines.empty());
        prompter.files.clear();
    }
}

TEST_F(Windows, CloseBoxOfThePromptDeclines) {
    place.setResume(2);
    DCCSock& r = offer("c.bin", 100);
    ASSERT_TRUE(windows->openTransfer(r));
    windowOf(r)->howToForm()->close();
    EXPECT_TRUE(waitGone(1));
    // Closing the prompt sends the refusal as a NOTICE to the peer, with the CTCP text between
    // \x01 bytes and ended by CRLF.
    EXPECT_EQ(server.lines, std::vector<std::string>{"NOTICE peer :\x01"
                                                     "DCC REJECT SEND c.bin\x01\r\n"});
}

// The peer's DCC REJECT of our offer: the window stops listening and stays, saying so, until
// the user closes it.
TEST_F(Windows, RejectedOfferStaysWithALine) {
    const QString path = place.install.path("up.bin");
    writeBytes(path, patternBytes(100));
    prompter.files.push_back(path);
    DCCSock& r = connections.add(nextId++);
    r.kind = "SSND";
    r.peerNick = "friend";
    const int id = r.id;
    ASSERT_TRUE(windows->openTransfer(r));
    QPointer<TDCCSendForm> w = windowOf(r);
    ASSERT_TRUE(w);
    // The listening port is read before the rejection so the test can check that nothing still
    // accepts connections on it.
    const uint16_t port = w->sender()->listenPort();
    ASSERT_TRUE(windows->offerRejected(r));
    EXPECT_EQ(text(w, "LabelStatus"), "상대가 거절했습니다");
    EXPECT_EQ(statusLog.text(statusLog.lineCount() - 1),
              "*** friend 님이 파일 up.bin 받기를 거절했습니다.");
    // 50 ms lets any queued close or delete run before checking that the window and its record are
    // still there.
    QTest::qWait(50);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(connections.findById(id), nullptr);
    PosixStream late;
    EXPECT_FALSE(late.connectTo(port)) << "still listening";
    // A second rejection of the same offer returns false and changes nothing.
    EXPECT_FALSE(windows->offerRejected(r)) << "rejected twice";

    QTest::mouseClick(w->findChild<QPushButton*>("TransferCalcel"), Qt::LeftButton);
    EXPECT_TRUE(waitGone(id));
    EXPECT_TRUE(w.isNull());
}

TEST_F(Windows, IgnoredSendersGetNoWindowAndOneStatusLine) {
    place.setResume(2);
    DCCSock& first = offer("a.bin", 100, "pest");
    ASSERT_TRUE(windows->openTransfer(first));
    // Button1 on the prompt ends this offer; a later offer from the same nick in other letter case
    // then gets no window.
    QTest::mouseClick(windowOf(first)->howToForm()->findChild<QPushButton*>("Button1"),
                      Qt::LeftButton);
    EXPECT_TRUE(waitGone(1));

    DCCSock& again = offer("b.bin", 100, "PEST");
    // openTransfer returns false and makes no window; the only status line written names the nick
    // as it was sent this time.
    EXPECT_FALSE(windows->openTransfer(again));
    EXPECT_EQ(again.sendWindow, nullptr);
    ASSERT_EQ(statusLog.lineCount(), 1);
    EXPECT_TRUE(statusLog.text(0).contains("PEST"));
    // The refused record is removed by hand, since no window was made to remove it.
    connections.remove(&again);

    // For ever: kept in settings.ini, seen by a fresh list.
    DCCSock& other = offer("c.bin", 100, "spammer");
    ASSERT_TRUE(windows->openTransfer(other));
    // Ticking CheckBox1 writes to settings.ini at once, so a freshly built IgnoreList sees the
    // nick, matched without regard to case; unticking takes it out again.
    windowOf(other)->howToForm()->findChild<QCheckBox*>("CheckBox1")->setChecked(true);
    EXPECT_TRUE(IgnoreList(place.install.paths()).ignoredForever("Spammer"));
    windowOf(other)->howToForm()->findChild<QCheckBox*>("CheckBox1")->setChecked(false);
    EXPECT_FALSE(IgnoreList(place.install.paths()).ignoredForever("spammer"));
}

TEST(IgnoreList, AMinuteEndsAfterAMinute) {
    TransferPlace place;
    int64_t now = 0;
    // The list reads time through the lambda, so the test moves it by assigning to now.
    IgnoreList list(place.install.paths(), [&] { return now; });
    list.ignoreForAMinute("nick");
    EXPECT_TRUE(list.isIgnored("NICK"));
    // The ignore lasts while less than 60000 has passed since it started; at 59999 it still holds,
    // and at 60000 it has ended.
    now = 59999;
    EXPECT_TRUE(list.isIgnored("nick"));
    now = 60000;
    EXPECT_FALSE(list.isIgnored("nick"));
}

TEST_F(Windows, TimeOutClosesThePromptWithItsWindow) {
    place.setResume(2);
    DCCSock& r = offer("t.bin", 100);
    auto clock = std::make_shared<ManualClock::State>();
    // The window is built by hand with a ManualClock so the test drives the timer ticks. The id of
    // the first offer is 1, which waitGone checks later.
    QPointer<TDCCSendForm> w = new TDCCSendForm(
        {server, connections, place.install.paths(), prompter, windows->ignoreList()}, r.id,
        TDCCSendForm::Direction::Receive, std::make_unique<ManualClock>(clock));
    w->show();
    // Built outside openTransfer, the receiver has to be started by hand with the policy read from
    // the settings.
    w->receiver()->startReceive(readReceivePolicy(place.install.paths()));
    QPointer<TDCCHowToForm> p = w->howToForm();
    ASSERT_TRUE(p && p->isVisible());
    // Up to 31 TimeOut ticks, stopping early once the clock's first timer is no longer running.
    for (int i = 0; i < 31 && clock->running[0]; ++i) clock->tick(TransferTimer::TimeOut);
    // The timeout hides the prompt and then closes the window, deleting both, so both QPointers
    // end up null.
    EXPECT_FALSE(p && p->isVisible());
    EXPECT_TRUE(waitGone(1));
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(p.isNull());
}

}  // namespace
