// Two copies of the program's session through a real ngircd: a file offered to a nick arrives
// whole, and a transfer cut half way is resumed through DCC RESUME and DCC ACCEPT carried by the
// server.  Each side has the real offer handling and the real transfer windows.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include "core/dcc/DccOffers.h"
#include "core/dcc/DccWindowOpener.h"
#include "core/dcc/transfer_fixture.h"
#include "support/MainSockHarness.h"
#include "support/Ngircd.h"
#include "ui/dcc/DccTransferWindows.h"
#include "ui/dcc/TDCCSendForm.h"

using namespace quib;
using namespace quib::test;

namespace {

class TransferOpener : public DccWindowOpener {
public:
    explicit TransferOpener(DccTransferWindows& windows) : windows_(windows) {}
    bool openChat(DCCSock&) override { return false; }
    bool openTransfer(DCCSock& r) override { return windows_.openTransfer(r); }
    void resumeRequested(DCCSock& r, uint64_t position) override {
        windows_.resumeRequested(r, position);
    }
    void resumeAccepted(DCCSock& r) override { windows_.resumeAccepted(r); }

private:
    DccTransferWindows& windows_;
};

// One user of the program: session, offer handling and transfer windows.
struct User {
    MainSockHarness h;
    DccTransferWindows windows{h.sock, h.sock.DccSessions(), h.install.paths(), h.prompter,
                               h.statusLog};
    TransferOpener opener{windows};
    DccOffers offers{DccOfferContext{h.sock, h.sock.DccSessions(),
                                     [this] { return h.sock.nextDccId(); }, h.statusLog},
                     opener};
    QString downloads = h.install.path("down");

    explicit User(const std::string& nick) {
        h.profile.nickName = nick;
        h.sock.setDccHandler(&offers);
        QDir().mkpath(downloads);
        IniFile settings(h.install.paths().settingsIni());
        settings.writeString("MyInfo", "Download", downloads.toStdString() + "/");
        settings.writeInteger("MyInfo", "Resume", 0);
    }
    ~User() { h.sock.setDccHandler(nullptr); }
    bool connect(uint16_t port, const std::string& nick) {
        return h.sock.CreateSocket() && h.sock.StartConnect("127.0.0.1", std::to_string(port)) &&
               QTest::qWaitFor([&] { return h.sock.OwnNick() == nick; }, 10000);
    }
    // The transfer window of this user's one record.
    TDCCSendForm* window() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TDCCSendForm*>(w);
            const DCCSock* r =
                form ? h.sock.DccSessions().findById(form->transfer().connectionId()) : nullptr;
            if (r && r->sendWindow == form) return form;
        }
        return nullptr;
    }
    bool idle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return h.sock.DccSessions().empty();
    }
};

TEST(TransferWithNgircd, OfferedFileArrivesWholeThenACutTransferResumes) {
    ensureApplication();
    Ngircd server;
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    User alice("alice"), bob("bob");
    ASSERT_TRUE(alice.connect(server.port(), "alice"));
    ASSERT_TRUE(bob.connect(server.port(), "bob"));

    const QString source = alice.h.install.path("ten megs.bin");
    const std::string data = patternBytes(10 * 1000 * 1000);
    writeBytes(source, data);
    const QString arrived = bob.downloads + "/ten_megs.bin";

    alice.h.prompter.files.push_back(source);
    alice.h.sock.StartDccOffer("SSND", "bob");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo(arrived).size() == qint64(data.size()); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alice.idle() && bob.idle(); }, 10000))
        << "both windows close when the file is complete";
    EXPECT_TRUE(readBytes(arrived) == data);

    // Again, cut short by the receiver part way.
    QFile::remove(arrived);
    const std::string bigger = patternBytes(64 * 1000 * 1000, 9);
    writeBytes(source, bigger);
    alice.h.prompter.files.push_back(source);
    alice.h.sock.StartDccOffer("SSND", "bob");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(arrived).size() > 0; }, 20000));
    TDCCSendForm* receiving = bob.window();
    ASSERT_NE(receiving, nullptr);
    QTest::mouseClick(receiving->findChild<QPushButton*>("TransferCalcel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alice.idle() && bob.idle(); }, 10000));
    const qint64 kept = QFileInfo(arrived).size();
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, qint64(bigger.size())) << "the transfer finished before it could be cut";
    EXPECT_TRUE(readBytes(arrived) == bigger.substr(0, size_t(kept)));

    // The same file offered again: bob asks to resume at what he holds, alice accepts.
    alice.h.prompter.files.push_back(source);
    alice.h.sock.StartDccOffer("SSND", "bob");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo(arrived).size() == qint64(bigger.size()); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alice.idle() && bob.idle(); }, 10000));
    EXPECT_TRUE(readBytes(arrived) == bigger);

    alice.h.sock.DisconnectExecute();
    bob.h.sock.DisconnectExecute();
}

}  // namespace
