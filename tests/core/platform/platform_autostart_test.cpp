// Starting at login: the desktop entry in the autostart folder the environment names, written
// with a program path the session can run, and removed again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/platform/Autostart.h"
#include "support/TestApp.h"

namespace quib {
namespace {

using test::ScopedEnv;

// Reads the whole file as UTF-8. A file that cannot be opened yields the text "<missing>", so a
// later startsWith or contains check fails and shows that text instead of silently matching
// nothing.
QString readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

TEST(Autostart, TheEntryGoesWhereXdgConfigHomeSaysElseUnderHomeDotConfig) {
    // Both folders are temporary. HOME points at one, so the fallback path lands inside it.
    // XDG_CONFIG_HOME points at the other when a case sets it.
    QTemporaryDir home, config;
    ASSERT_TRUE(home.isValid() && config.isValid());
    ScopedEnv homeEnv("HOME", home.path().toUtf8());
    struct Case {
        const char* what;
        std::optional<QByteArray> xdg;
        QString expected;
    };
    const QString underHome = home.path() + "/.config/autostart/quib.desktop";
    // Only an absolute XDG_CONFIG_HOME is used. The unset, empty and relative cases all fall back
    // to HOME/.config; for example "rel/config" still expects underHome.
    for (const Case& c : {Case{"set", config.path().toUtf8(), config.path() + "/autostart/quib.desktop"},
                          Case{"unset", std::nullopt, underHome},
                          Case{"empty", QByteArray(""), underHome},
                          Case{"relative", QByteArray("rel/config"), underHome}}) {
        SCOPED_TRACE(c.what);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(Autostart::entryFile(), c.expected);
        // Each case starts with no entry, because the case before it removed its own entry at the
        // end.
        EXPECT_FALSE(Autostart::enabled());

        // The autostart folder need not exist yet.
        ASSERT_TRUE(Autostart::setEnabled(true, QStringLiteral("/opt/quib/bin/quib")));
        EXPECT_TRUE(Autostart::enabled());
        // If the entry was written anywhere but the expected path, readAll returns "<missing>" and
        // the checks below fail showing it.
        const QString entry = readAll(c.expected);
        EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n"))) << entry.toStdString();
        // Each line is searched with a newline on both sides, so a key matches only as a whole
        // line and not inside a longer one. The Exec value must be the program path in double
        // quotes.
        for (const QString& line : {QStringLiteral("\nType=Application\n"), QStringLiteral("\nName=Quib\n"),
                                    QStringLiteral("\nExec=\"/opt/quib/bin/quib\"\n")})
            EXPECT_TRUE(entry.contains(line)) << line.toStdString() << "in:\n" << entry.toStdString();

        // Disabling passes an empty program path, because only removal is asked for.
        ASSERT_TRUE(Autostart::setEnabled(false, QString()));
        EXPECT_FALSE(QFile::exists(c.expected));
        EXPECT_FALSE(Autostart::enabled());
        // Removing what is not there is no failure.
        EXPECT_TRUE(Autostart::setEnabled(false, QString()));
    }
    // A relative XDG_CONFIG_HOME must not have been used as a path, or an "rel" folder would now
    // exist under the working directory.
    EXPECT_FALSE(QDir(QDir::currentPath() + "/rel").exists());
}

TEST(Autostart, ExecQuotesThePathAndEscapesReservedCharacters) {
    struct Case {
        QString program;
        QString exec;
    };
    // A reserved character is escaped twice: once as a quoted argument and then, since a backslash
    // is itself escaped in the entry's value, once more. For example a double quote becomes \\"
    // and $ becomes \\$, while one backslash becomes four. Percent is doubled, and spaces and
    // Korean text pass through inside the quotes.
    for (const Case& c : {Case{"/usr/bin/quib", R"("/usr/bin/quib")"},
                          Case{"/home/u/내 프로그램/quib", R"("/home/u/내 프로그램/quib")"},
                          Case{"/a\"b/$HOME/`x`", R"("/a\\"b/\\$HOME/\\`x\\`")"},
                          Case{"/a\\b", R"("/a\\\\b")"},
                          Case{"/100%/quib", R"("/100%%/quib")"}}) {
        EXPECT_EQ(Autostart::execLine(c.program), c.exec) << c.program.toStdString();
    }
}

TEST(Autostart, AFolderThatCannotBeMadeIsReportedAsFailure) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // A file where the autostart folder should be.
    QFile blocker(config.path() + "/autostart");
    // A plain file named "autostart" occupies the place where the folder would have to be created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().toUtf8());
    // The failure must be reported, and nothing may count as enabled afterwards.
    EXPECT_FALSE(Autostart::setEnabled(true, QStringLiteral("/usr/bin/quib")));
    EXPECT_FALSE(Autostart::enabled());
}

}  // namespace
}  // namespace quib
