#include "core/platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quib {

QString Autostart::entryFile() {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as with every XDG variable.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/quib.desktop");
}

bool Autostart::enabled() {
    return QFileInfo::exists(entryFile());
}

QString Autostart::execLine(const QString& program) {
    QString quoted;
    quoted.reserve(program.size() + 2);
    quoted += u'"';
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // Field codes start with '%'; a literal one is doubled.  The entry's own escaping then
    // doubles every backslash of the string value.
    quoted.replace(u'%', QStringLiteral("%%"));
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

bool Autostart::setEnabled(bool on, const QString& program) {
    const QString path = entryFile();
    if (!on) return !QFileInfo::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Quib\n"
                              "Comment=IRC 채팅\n"
                              "Exec=%1\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n")
                              .arg(execLine(program));
    file.write(entry.toUtf8());
    return file.commit();
}

}  // namespace quib
