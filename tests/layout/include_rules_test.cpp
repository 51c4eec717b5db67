// The source tree is the library boundary: quib_core never reaches for a window, includes run
// from ui to core only, and no two source units include each other.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <map>
#include <set>
#include <string>

namespace {

// Scans are rooted at src, and the map keys built from it are relative to it (for example
// "core/session/MainSock.cpp"), which is the same form that quoted includes are written in.
const QString kSourceRoot = QStringLiteral(QUIB_SOURCE_DIR "/src");

struct Include {
    // Holds only the name between the delimiters. `quoted` separates project headers ("...") from
    // system and Qt headers (<...>).
    QString target;  // as written between the quotes or angle brackets
    bool quoted;
};

std::map<QString, QList<Include>> includesByFile(const QString& under) {
    // Group 1 captures the opening delimiter and group 2 the header name. MultilineOption makes ^
    // match at every line start, so one globalMatch pass finds every directive in the file.
    static const QRegularExpression directive(
        QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
        QRegularExpression::MultilineOption);
    std::map<QString, QList<Include>> result;
    QDirIterator it(kSourceRoot + "/" + under, {"*.h", "*.cpp"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // An unreadable file is skipped and gets no entry.
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        // operator[] creates the entry before any match, so a file with no includes still appears,
        // with an empty list.
        auto& list = result[QDir(kSourceRoot).relativeFilePath(path)];
        for (auto m = directive.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            list.push_back({match.captured(2), match.captured(1) == "\""});
        }
    }
    return result;
}

// Every header name QtGui and QtWidgets install ("QWidget", "qpainter.h", ...).
QSet<QString> guiHeaderNames() {
    // Holds both spellings, such as "QWidget" and "qwidget.h". The module names themselves are
    // added as well, so that an all-in-one <QtWidgets> is caught. If the headers path has no such
    // folders, only the two module names go in, and the "QWidget" assertion in the first test
    // reports it.
    QSet<QString> names;
    const QString headers = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    for (const char* module : {"QtGui", "QtWidgets"}) {
        QDir dir(headers + "/" + module);
        for (const QString& name : dir.entryList(QDir::Files)) names.insert(name);
        names.insert(module);
    }
    return names;
}

QString unitOf(const QString& file) {
    const QFileInfo info(file);
    // Drops the last suffix, so "core/dcc/DccConnectionList.h" and its .cpp both map to
    // "core/dcc/DccConnectionList" and count as one unit.
    return info.path() + "/" + info.completeBaseName();
}

}  // namespace

TEST(IncludeRules, CoreNeverIncludesGuiOrWidgetHeaders) {
    const QSet<QString> gui = guiHeaderNames();
    ASSERT_TRUE(gui.contains("QWidget")) << "QtWidgets headers not found";
    const auto core = includesByFile("core");
    ASSERT_FALSE(core.empty());
    for (const auto& [file, includes] : core) {
        for (const Include& inc : includes) {
            if (inc.quoted) continue;
            // Cases: "QtWidgets/QWidget" is prefixed and its module is QtWidgets, so it fails. A
            // bare "QPainter" fails if the header set lists it. "QtCore/QString" is prefixed but
            // its module is neither GUI module, so it passes.
            const QString name = inc.target.section('/', -1);
            const QString module = inc.target.section('/', 0, 0);
            const bool prefixed = inc.target.contains('/');
            EXPECT_FALSE((prefixed && (module == "QtGui" || module == "QtWidgets")) ||
                         (!prefixed && gui.contains(name)))
                << file.toStdString() << " includes <" << inc.target.toStdString() << ">";
        }
    }
}

TEST(IncludeRules, IncludesRunFromUiToCoreOnly) {
    for (const char* library : {"core", "ui"}) {
        for (const auto& [file, includes] : includesByFile(library)) {
            for (const Include& inc : includes) {
                if (!inc.quoted) continue;
                // Quoted includes must be spelled from the src root, which is what lets the other
                // tests compare them with file keys.
                EXPECT_TRUE(inc.target.startsWith("core/") || inc.target.startsWith("ui/"))
                    << file.toStdString() << ": \"" << inc.target.toStdString()
                    << "\" does not name its library";
                if (QString(library) == "core")
                    EXPECT_FALSE(inc.target.startsWith("ui/"))
                        << file.toStdString() << " includes " << inc.target.toStdString();
            }
        }
    }
}

TEST(IncludeRules, NoTwoUnitsIncludeEachOther) {
    std::map<QString, std::set<QString>> edges;  // unit -> units it includes
    for (const char* library : {"core", "ui"}) {
        for (const auto& [file, includes] : includesByFile(library)) {
            const QString from = unitOf(file);
            for (const Include& inc : includes)
                if (inc.quoted && unitOf(inc.target) != from) edges[from].insert(unitOf(inc.target));
        }
    }
    for (const auto& [from, targets] : edges)
        for (const QString& to : targets)
            if (from < to && edges[to].count(from))
                ADD_FAILURE() << from.toStdString() << " and " << to.toStdString()
                              << " include each other";
}

// Inside the core the folders are layers, bottom to top; an include may only reach the same
// layer or one below.  The three middle folders are one layer and keep out of each other.
TEST(IncludeRules, CoreFoldersIncludeOnlyDownward) {
    const std::map<QString, int> rank = {{"platform", 0}, {"irc", 1},  {"channel", 2},
                                         {"lists", 2},    {"setup", 2}, {"dcc", 3},
                                         {"session", 4},  {"app", 5}};
    // "core/dcc/X.h" yields "dcc". A file directly under core/ yields its own file name, which has
    // no rank, so the assertion below stops the test.
    const auto folderOf = [](const QString& path) { return path.section('/', 1, 1); };
    for (const auto& [file, includes] : includesByFile("core")) {
        const QString from = folderOf(file);
        ASSERT_TRUE(rank.count(from)) << file.toStdString() << " is in no known layer";
        for (const Include& inc : includes) {
            // Includes of ui headers are not judged here; IncludesRunFromUiToCoreOnly rejects them
            // for core.
            if (!inc.quoted || !inc.target.startsWith("core/")) continue;
            const QString to = folderOf(inc.target);
            ASSERT_TRUE(rank.count(to)) << inc.target.toStdString() << " is in no known layer";
            const bool down = rank.at(to) < rank.at(from);
            EXPECT_TRUE(down || to == from)
                << file.toStdString() << " includes " << inc.target.toStdString()
                << ", a layer that is not below it";
        }
    }
}
