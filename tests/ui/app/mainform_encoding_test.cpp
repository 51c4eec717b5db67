// A server's encoding end to end, a scripted UTF-8 server and a CP949 one in turn: what the user
// types goes out in the server's bytes, a long Korean line is cut between characters, what
// others send is shown, and the channel's log file is written in the server's encoding.
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include "core/channel/ChannelWindowList.h"
#include "core/channel/ChatLog.h"
#include "core/channel/DisplayEncoding.h"
#include "core/platform/Cp949.h"
#include "core/session/MainSock.h"
#include "mainform_fixture.h"
#include "support/LoopbackServer.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/channel/CommandLineEdit.h"
#include "ui/channel/TChanForm.h"

namespace quib::test {
namespace {

class MainFormEncodingTest : public MainFormTest {};

void typeKorean(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// Whole characters of the encoding and nothing else.
bool wholeCharacters(const std::string& bytes, bool utf8) {
    if (utf8) return DisplayEncoding::showAsUtf8(bytes);
    const QString text = cp949::toUnicode(bytes);
    return !text.contains(QChar(0xFFFD)) && cp949::fromUnicode(text) == bytes;
}

TEST_F(MainFormEncodingTest, TypedSplitShownAndLoggedInTheServersEncoding) {
    for (const bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "UTF-8 server" : "CP949 server");
        auto enc = [utf8](const QString& text) {
            return utf8 ? text.toUtf8().toStdString() : cp949::fromUnicode(text);
        };
        TempInstall run;
        auto form =
            std::make_unique<TIrcMainForm>(std::make_unique<QuibCore>(run.paths(), prompter));
        form->show();
        form->profile().nickName = "me";
        form->profile().userId = "me";
        form->profile().realName = "me";
        form->profile().utf8 = utf8;
        form->profile().keepChatLog = true;
        form->chatLog().setEnabled(true);

        LoopbackServer server;
        MainSock& sock = *form->mainSock();
        ASSERT_TRUE(sock.StartConnect("127.0.0.1", std::to_string(server.port())));
        ASSERT_TRUE(server.accept());
        PosixStream& peer = server.connection();
        ASSERT_TRUE(peer.waitForLine("USER "));
        const std::string channel = enc(QStringLiteral("#한국"));
        peer.send(":irc.test 001 me :Welcome\r\n:me!u@h JOIN :" + channel + "\r\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return sock.Windows().findByName(channel) != nullptr; }));
        auto* window = dynamic_cast<TChanForm*>(sock.Windows().findByName(channel)->view.get());
        ASSERT_NE(window, nullptr);
        auto* line = child<CommandLineEdit>(*window, "CommandLine");

        // Typed Korean, on the wire.
        typeKorean(line, QStringLiteral("안녕 똠뷁"));
        QTest::keyClick(line, Qt::Key_Return);
        const std::optional<std::string> said = peer.waitForLine("PRIVMSG");
        ASSERT_TRUE(said);
        EXPECT_EQ(*said, "PRIVMSG " + channel + " :" + enc(QStringLiteral("안녕 똠뷁")) + "\r\n");

        // 300 syllables without a space: every piece is whole characters, and all of them
        // together are the line.
        QString syllables;
        for (int i = 0; i < 300; ++i) syllables += QChar(0xAC00 + (i * 37) % 11172);
        typeKorean(line, syllables);
        QTest::keyClick(line, Qt::Key_Return);
        const std::string whole = enc(syllables);
        const std::string lead = "PRIVMSG " + channel + " :";
        std::string joined;
        int pieces = 0;
        while (joined.size() < whole.size()) {
            const std::optional<std::string> piece = peer.waitForLine("PRIVMSG");
            ASSERT_TRUE(piece) << "after " << joined.size() << " of " << whole.size() << " bytes";
            ASSERT_EQ(piece->rfind(lead, 0), 0u);
            const std::string text = piece->substr(lead.size(), piece->size() - lead.size() - 2);
            EXPECT_TRUE(wholeCharacters(text, utf8)) << "piece " << pieces;
            EXPECT_LE(piece->size(), 512u);
            joined += text;
            ++pieces;
        }
        EXPECT_EQ(joined, whole);
        EXPECT_GE(pieces, 2);

        // What others send is shown; on a UTF-8 server a CP949 line still reads.
        peer.send(":bob!u@h PRIVMSG " + channel + " :" + enc(QStringLiteral("반가워요")) + "\r\n");
        peer.send(":old!u@h PRIVMSG " + channel + " :" + cp949::fromUnicode(u"옛날 글") + "\r\n");
        LineStore& lines = window->channel().lines();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return lines.lineCount() > 0 && lines.text(lines.lineCount() - 1).contains(u"old");
        }));
        EXPECT_EQ(lines.text(lines.lineCount() - 2), QStringLiteral("<bob> 반가워요"));
        EXPECT_EQ(lines.text(lines.lineCount() - 1), QStringLiteral("<old> 옛날 글"));

        // A lost connection leaves its line, our words and the server's, in the server's
        // encoding too.
        peer.send("ERROR :" + enc(QStringLiteral("점검 중")) + "\r\n");
        peer.close();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return lines.text(lines.lineCount() - 1).contains(u"서버와의 접속이 끊어졌습니다");
        }));
        EXPECT_EQ(lines.text(lines.lineCount() - 1),
                  QStringLiteral("*** 서버와의 접속이 끊어졌습니다 (점검 중)"));

        // The log file is all in the server's encoding, the event words included.
        form->chatLog().flush();
        const QStringList files = QDir(run.paths().logFolder()).entryList({"*.log"}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
        QFile file(QDir(run.paths().logFolder()).filePath(files.front()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string log = file.readAll().toStdString();
        EXPECT_TRUE(files.front().startsWith(QStringLiteral("#한국-")));
        for (const QString& shown :
             {QStringLiteral("#한국 채널에서 대화를시작합니다."), QStringLiteral("<me> 안녕 똠뷁"),
              QStringLiteral("<bob> 반가워요"), QStringLiteral("<old> 옛날 글"),
              QStringLiteral("서버와의 접속이 끊어졌습니다 (점검 중)")})
            EXPECT_NE(log.find(enc(shown)), std::string::npos) << shown.toStdString();
        EXPECT_NE(log.find(whole.substr(0, 30)), std::string::npos);
        if (utf8) {
            EXPECT_TRUE(DisplayEncoding::showAsUtf8(log));
        } else {
            EXPECT_FALSE(DisplayEncoding::showAsUtf8(log));
        }
        form.reset();
    }
}

}  // namespace
}  // namespace quib::test
