// The application object shows an exception that escapes an event handler and goes on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <stdexcept>

#include "support/RecordingPrompter.h"
#include "ui/app/QuibApplication.h"

namespace quib::test {
namespace {

// This program's application object is the program's own, so that its event delivery is
// the one under test.  Set up before any test asks for an application.
class QuibApplicationEnvironment : public ::testing::Environment {
public:
    // Runs before the first test; if another application already exists it returns, and the test's
    // qobject_cast reports that.
    void SetUp() override {
        if (QCoreApplication::instance()) return;
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "quib-app-tests";
        static char* argv[] = {name, nullptr};
        // Never deleted; it stays for the whole test program.
        new QuibApplication(argc, argv);
    }
};
// Registering at namespace scope hands the environment to gtest before the tests run.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QuibApplicationEnvironment);

class Thrower : public QObject {
public:
    // Three event types just past QEvent::User: one throws a std::exception, one throws an int,
    // one only counts.
    enum Kind { Standard = QEvent::User + 1, Unknown, Harmless };
    int handled = 0;
    bool event(QEvent* e) override {
        switch (int(e->type())) {
            case Standard:
                throw std::runtime_error("stopped halfway");
            case Unknown:
                throw 42;
            case Harmless:
                ++handled;
                return true;
        }
        return QObject::event(e);
    }
};

TEST(QuibApplicationTest, EscapedExceptionsAreShownAndEventsKeepFlowing) {
    auto* app = qobject_cast<QuibApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr) << "another application object was created first";
    app->setApplicationName("Quib Version Alpha1");
    RecordingPrompter prompter;
    app->setPrompter(&prompter);

    Thrower target;
    // Sent events are delivered at once; each Harmless after a throwing event must still count,
    // which brings handled to 2.
    for (int kind : {Thrower::Standard, Thrower::Harmless, Thrower::Unknown, Thrower::Harmless}) {
        QEvent event{static_cast<QEvent::Type>(kind)};
        QCoreApplication::sendEvent(&target, &event);
    }
    // Posted events go through the queue, so the Harmless queued behind a throwing event makes
    // handled 3.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::Type(Thrower::Standard)));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::Type(Thrower::Harmless)));
    QCoreApplication::sendPostedEvents(&target);
    // Detached before the prompter on the stack goes away.
    app->setPrompter(nullptr);

    EXPECT_EQ(target.handled, 3);
    ASSERT_EQ(prompter.messages.size(), 3u);
    EXPECT_EQ(prompter.messages[0].text, "stopped halfway");
    EXPECT_EQ(prompter.messages[0].caption, "Quib Version Alpha1");
    // The thrown int carries no text, so its message is empty.
    EXPECT_EQ(prompter.messages[1].text, "");
    EXPECT_EQ(prompter.messages[2].text, "stopped halfway");
}

}  // namespace
}  // namespace quib::test
