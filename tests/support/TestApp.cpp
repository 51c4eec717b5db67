/*
 * Creates the one shared QApplication and reads and writes files in the temporary installation
 * folder through its AppPaths.
 */
#include "TestApp.h"

#include <QApplication>
#include <QFile>
#include <cstdlib>

namespace quib::test {

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "quib-tests";
    static char* argv[] = {name, nullptr};
    // Lives until the test program exits.
    new QApplication(argc, argv);
}

TempInstall::TempInstall() : paths_(dir_.path()) {}

void TempInstall::writeFile(const QString& file, const std::string& bytes) const {
    QFile f(path(file));
    // A file that cannot be opened is left untouched; Truncate drops any longer old content.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes.data(), qint64(bytes.size()));
}

std::string TempInstall::readFile(const QString& file) const {
    QFile f(path(file));
    // A missing or unreadable file reads as an empty string.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray all = f.readAll();
    return std::string(all.constData(), size_t(all.size()));
}

}  // namespace quib::test
