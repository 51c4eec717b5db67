// Desktop notifications over D-Bus, against a notification service of the test's own on a
// private session bus.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <vector>

#include "support/FakeNotificationService.h"
#include "support/TestApp.h"
#include "ui/platform/DBusNotificationSender.h"

using namespace quib;
using namespace quib::test;

namespace {

// One notification handed to the fallback: its title, its body and its click handler.
struct Fallen {
    QString title;
    QString body;
    std::function<void()> clicked;
};

class NotificationSenderTest : public ::testing::Test {
protected:
    // Every test needs the private bus; if dbus-daemon failed to start, the test stops here.
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(bus.running()) << "dbus-daemon did not start";
    }

    // Builds a sender on its own named connection to the private bus. Anything it hands to the
    // fallback is recorded in fallen.
    std::unique_ptr<DBusNotificationSender> makeSender(const QString& connectionName) {
        return std::make_unique<DBusNotificationSender>(
            bus.connect(connectionName),
            [this](const QString& title, const QString& body, std::function<void()> clicked) {
                fallen.push_back({title, body, std::move(clicked)});
            });
    }

    PrivateSessionBus bus;
    std::vector<Fallen> fallen;
};

TEST_F(NotificationSenderTest, ANotificationReachesTheServiceAndItsClickComesBack) {
    // The service advertises body and actions but not body-markup.
    FakeNotificationService service(bus, {"body", "actions"});
    ASSERT_TRUE(service.registered());
    auto sender = makeSender("client");
    int firstClicked = 0;
    int secondClicked = 0;
    sender->show(QStringLiteral("#한글"), QStringLiteral("<bob> me: 안녕"),
                 [&] { ++firstClicked; });
    sender->show(QStringLiteral("bob"), QStringLiteral("<bob> psst"), [&] { ++secondClicked; });
    // The calls travel over D-Bus, so the test waits up to 5 s for both to reach the service.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls().size() == 2; }, 5000));

    const FakeNotificationService::Call& first = service.calls()[0];
    EXPECT_EQ(first.appName, "Quib");
    EXPECT_EQ(first.summary, QStringLiteral("#한글"));
    EXPECT_EQ(first.body, QStringLiteral("<bob> me: 안녕"));  // no markup: as it is
    // The default action is what lets a click on the notification come back to its handler.
    EXPECT_TRUE(first.actions.contains("default"));
    EXPECT_EQ(first.hints.value("desktop-entry").toString(), "quib");
    EXPECT_EQ(service.calls()[1].summary, "bob");
    // A service was present, so the fallback received nothing.
    EXPECT_TRUE(fallen.empty());

    // Another action, or an id that is not ours, raises nothing.
    service.click(first.id, "other");
    service.click(999);
    // A short wait gives any wrongly routed click time to arrive before checking that none fired.
    QTest::qWait(100);
    EXPECT_EQ(firstClicked + secondClicked, 0);

    // Clicks are matched by id, so only the second notification's handler runs.
    service.click(service.calls()[1].id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondClicked == 1; }, 5000));
    EXPECT_EQ(firstClicked, 0);
    service.click(first.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstClicked == 1; }, 5000));
}

// A service that reads the body as markup gets it escaped, or "<bob>" would vanish and a "&"
// break the notification.
TEST_F(NotificationSenderTest, TheBodyIsEscapedOnlyForAServiceThatReadsMarkup) {
    struct Case {
        QStringList capabilities;
        QString expected;
    };
    const QString body = QStringLiteral("<bob> a & b <i>x</i>");
    // Counter giving each sender in the loop its own connection name: client1, client2.
    int connection = 0;
    for (const Case& c :
         {Case{{"body", "body-markup", "actions"}, "&lt;bob&gt; a &amp; b &lt;i&gt;x&lt;/i&gt;"},
          Case{{"body", "actions"}, body}}) {
        SCOPED_TRACE(c.capabilities.join(' ').toStdString());
        FakeNotificationService service(bus, c.capabilities);
        ASSERT_TRUE(service.registered());
        auto sender = makeSender(QStringLiteral("client%1").arg(++connection));
        // An empty click handler is accepted.
        sender->show("#a", body, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls().size() == 1; }, 5000));
        // The body is escaped only when the service lists body-markup; otherwise it arrives
        // unchanged.
        EXPECT_EQ(service.calls()[0].body, c.expected);
    }
}

// Without a notification service (none on the bus, or no bus at all) the fallback shows it,
// and a service that starts later is used from then on.
TEST_F(NotificationSenderTest, WithoutAServiceTheFallbackShowsIt) {
    auto sender = makeSender("client");
    int clicked = 0;
    sender->show("#a", "<bob> me?", [&] { ++clicked; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fallen.size() == 1; }, 8000));
    EXPECT_EQ(fallen[0].title, "#a");
    EXPECT_EQ(fallen[0].body, "<bob> me?");
    // Calling the handler the fallback received runs the one passed to show.
    fallen[0].clicked();
    EXPECT_EQ(clicked, 1);

    // The service registers only after the first notification fell back.
    FakeNotificationService service(bus, {"body", "actions"});
    ASSERT_TRUE(service.registered());
    sender->show("#a", "<bob> now?", {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls().size() == 1; }, 5000));
    // Still one fallback entry: once a service exists, the sender uses it instead.
    EXPECT_EQ(fallen.size(), 1u);

    // A name never connected gives a QDBusConnection that is not connected.
    DBusNotificationSender noBus(
        QDBusConnection(QStringLiteral("no such connection")),
        [&](const QString& title, const QString& body, std::function<void()> whenClicked) {
            fallen.push_back({title, body, std::move(whenClicked)});
        });
    noBus.show("bob", "<bob> hi", {});
    // Checked right after show, without waiting: with no bus, the fallback ran before show
    // returned.
    ASSERT_EQ(fallen.size(), 2u);
    EXPECT_EQ(fallen[1].title, "bob");
}

}  // namespace
