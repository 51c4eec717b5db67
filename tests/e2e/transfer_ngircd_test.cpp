// Two copies of the program on one real IRC server: a file offered from a channel's nick popup
// arrives whole, and a transfer the receiver stops half way is resumed through DCC RESUME and
// DCC ACCEPT carried by the server.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "core/dcc/DccConnectionList.h"
#include "core/dcc/transfer_fixture.h"
#include "core/session/MainSock.h"
#include "support/ConnectedMainForm.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/channel/TChanForm.h"
#include "ui/dcc/TDCCSendForm.h"

namespace quib::test {
namespace {

// The transfer window of the program's one DCC record, or null.
TDCCSendForm* transferWindow(ConnectedMainForm& app) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<TDCCSendForm*>(w);
        const DCCSock* r =
            form ? app.form().core().dcc()->records().findById(form->transfer().connectionId()) : nullptr;
        if (r && r->sendWindow == form) return form;
    }
    return nullptr;
}

bool idle(ConnectedMainForm& app) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return app.form().core().dcc()->records().empty();
}

TEST(TransferWithNgircd, FileFromTheNickPopupArrivesWholeThenAStoppedTransferResumes) {
    ConnectedMainForm alice;
    ASSERT_TRUE(alice.server.isRunning()) << alice.server.output().toStdString();
    ConnectedMainForm bob(alice.server);
    ASSERT_TRUE(alice.connectAs("alice"));
    ASSERT_TRUE(bob.connectAs("bob"));
    ASSERT_NE(bob.joinAndWaitFor("#dcc", "bob"), nullptr);
    TChanForm* channel = alice.joinAndWaitFor("#dcc", "bob");
    ASSERT_NE(channel, nullptr);

    // Bob keeps downloads in a folder of his own, takes offers without being asked and resumes
    // on his own.
    const QString downloads = bob.install.path("down");
    QDir().mkpath(downloads);
    IniFile settings(bob.install.paths().settingsIni());
    settings.writeString("MyInfo", "Download", downloads.toStdString() + "/");
    settings.writeInteger("MyInfo", "Resume", 0);
    settings.writeBool("MyInfo", "DccAutoAccept", true);

    auto* members = channel->findChild<QTreeView*>("NickListView");
    ASSERT_NE(members, nullptr);
    auto offerToBob = [&](const QString& path) {
        alice.prompter.files.push_back(path);
        members->selectionModel()->select(
            members->model()->index(channel->channel().members().find("bob"), 0),
            QItemSelectionModel::ClearAndSelect);
        channel->findChild<QAction*>("DCC1")->trigger();
    };

    const QString source = alice.install.path("ten megs.bin");
    const std::string data = patternBytes(10 * 1000 * 1000);
    writeBytes(source, data);
    const QString arrived = downloads + "/ten_megs.bin";
    offerToBob(source);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo(arrived).size() == qint64(data.size()); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(alice) && idle(bob); }, 10000))
        << "both windows close when the file is complete";
    EXPECT_TRUE(readBytes(arrived) == data);
    EXPECT_TRUE(alice.prompter.messages.empty());
    EXPECT_TRUE(bob.prompter.messages.empty());

    // A bigger file, stopped by bob part way.
    QFile::remove(arrived);
    const std::string bigger = patternBytes(64 * 1000 * 1000, 9);
    writeBytes(source, bigger);
    offerToBob(source);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(arrived).size() > 0; }, 20000));
    TDCCSendForm* receiving = transferWindow(bob);
    ASSERT_NE(receiving, nullptr);
    QTest::mouseClick(receiving->findChild<QPushButton*>("TransferCalcel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(alice) && idle(bob); }, 10000));
    const qint64 kept = QFileInfo(arrived).size();
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, qint64(bigger.size())) << "the transfer finished before it could be stopped";
    EXPECT_TRUE(readBytes(arrived) == bigger.substr(0, size_t(kept)));

    // Offered again: bob asks to resume at what he holds, alice accepts, the rest arrives.
    offerToBob(source);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo(arrived).size() == qint64(bigger.size()); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(alice) && idle(bob); }, 10000));
    EXPECT_TRUE(readBytes(arrived) == bigger);
}

}  // namespace
}  // namespace quib::test
