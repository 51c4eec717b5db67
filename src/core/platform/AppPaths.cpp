#include "core/platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "core/platform/Cp949.h"

namespace quib {

namespace {

// The XDG rule: an unset, empty or relative variable means the default under the home folder.
QString xdgFolder(const QString& fromEnvironment, const QString& home, const char* fallback) {
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return QDir::cleanPath(fromEnvironment);
    return QDir::cleanPath(QDir(home).filePath(QLatin1String(fallback)));
}

// Trying is the only honest test: permission bits say nothing about a read-only mount, and
// nothing at all when running as root.
bool canCreateFilesIn(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".quib-write-test-XXXXXX")));
    return probe.open();
}

// An installation prefix (cmake --install, a package) puts the desktop entry beside bin/.
// Root may write anywhere, so for root this is what tells an installed program.
bool isInstalledBinFolder(const QString& folder) {
    return QFileInfo::exists(
        QDir(folder).filePath(QStringLiteral("../share/applications/quib.desktop")));
}

}  // namespace

AppPaths::AppPaths(QString folder)
    : folder_(folder),
      logFolder_(QDir(folder).filePath(QStringLiteral("logs"))),
      downloadFolder_(std::move(folder)) {}

AppPaths::AppPaths(QString settingsFolder, QString logFolder, QString downloadFolder)
    : folder_(std::move(settingsFolder)),
      logFolder_(std::move(logFolder)),
      downloadFolder_(std::move(downloadFolder)) {}

AppPaths::Surroundings AppPaths::surroundings() {
    Surroundings around;
    around.executableFolder = QCoreApplication::applicationDirPath();
    around.canWrite = [](const QString& folder) {
        return canCreateFilesIn(folder) && !isInstalledBinFolder(folder);
    };
    around.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    around.dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    around.home = QDir::homePath();
    around.downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return around;
}

AppPaths AppPaths::decide(const Surroundings& around) {
    if (around.canWrite && around.canWrite(around.executableFolder))
        return AppPaths(around.executableFolder);
    const QString config = xdgFolder(around.configHome, around.home, ".config");
    const QString data = xdgFolder(around.dataHome, around.home, ".local/share");
    const QString downloads = around.downloads.isEmpty()
                                  ? QDir(around.home).filePath(QStringLiteral("Downloads"))
                                  : around.downloads;
    AppPaths paths(QDir(config).filePath(QStringLiteral("quib")),
                   QDir(data).filePath(QStringLiteral("quib/logs")), QDir::cleanPath(downloads));
    paths.installed_ = true;
    return paths;
}

AppPaths AppPaths::forExecutable() {
    AppPaths paths = decide(surroundings());
    // The settings files are written through a temporary file beside them: the folder must
    // be there before the first write.
    if (paths.installed_) QDir().mkpath(paths.folder_);
    return paths;
}

QString AppPaths::file(const QString& name) const {
    return QDir(folder_).filePath(name);
}

bool AppPaths::isOwnFile(const QString& path) const {
    const QFileInfo file(path);
    if (QDir(file.absolutePath()) == QDir(folder_)) {
        const QString name = file.fileName();
        for (const char* own : {"settings.ini", "servers.ini", "favorite.ini", "certs.ini"})
            if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0) return true;
        if (name.endsWith(QLatin1String(".secret"), Qt::CaseInsensitive)) return true;
    }
    const QString program = QCoreApplication::applicationFilePath();
    return !program.isEmpty() && QFileInfo(program) == file;
}

std::string AppPaths::downloadFolderWithSeparator() const {
    std::string folder = cp949::fromUnicode(QDir::toNativeSeparators(downloadFolder_));
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

}  // namespace quib
