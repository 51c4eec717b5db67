#pragma once
// Where the program keeps its files.  Run from a folder it may write to (the build folder, a
// copy of the program in a folder of its own), everything lives beside the executable, so
// that each copy is a separate installation.  Installed (the executable's folder is not ours
// to write), the settings go to the desktop's configuration folder, the logs to its data
// folder and received files to its download folder.  Decided once at start; every part asks
// here.  Tests make one for a temporary folder.
#include <QString>
#include <functional>
#include <string>

#include "core/platform/IniFile.h"

namespace quib {

class AppPaths {
public:
    // Everything in one folder: the settings files, the "logs" folder and received files.
    explicit AppPaths(QString folder);
    AppPaths(QString settingsFolder, QString logFolder, QString downloadFolder);

    // What the decision looks at: the running program's, or a test's own.
    struct Surroundings {
        QString executableFolder;
        // Whether files can be created in the folder.
        std::function<bool(const QString& folder)> canWrite;
        QString configHome;  // $XDG_CONFIG_HOME; empty or relative: unset
        QString dataHome;    // $XDG_DATA_HOME
        QString home;
        QString downloads;  // the desktop's download folder; empty: unknown
    };
    static Surroundings surroundings();
    static AppPaths decide(const Surroundings& around);
    // decide(surroundings()), with the settings folder made when it is missing.
    static AppPaths forExecutable();

    bool installed() const { return installed_; }
    // The folder of the settings files.
    const QString& folder() const { return folder_; }
    const QString& logFolder() const { return logFolder_; }
    const QString& downloadFolder() const { return downloadFolder_; }
    QString settingsIni() const { return file("settings.ini"); }
    QString favoriteIni() const { return file("favorite.ini"); }
    QString serversIni() const { return file("servers.ini"); }
    QString file(const QString& name) const;
    // Whether `path` is one of the program's own files: a settings file, the server list, the
    // favourites, the certificate pins or a stored secret in the settings folder (names
    // compared without case, for folders on case-blind file systems), or the executable.
    bool isOwnFile(const QString& path) const;
    // The download folder as CP949 bytes with a trailing separator (where the Korean Windows
    // text says "\", this is the platform separator).
    std::string downloadFolderWithSeparator() const;

    // The settings files, with their write failures reported to the watcher set here.
    IniFile settings() const { return IniFile(settingsIni(), watcher_); }
    IniFile favorites() const { return IniFile(favoriteIni(), watcher_); }
    IniFile servers() const { return IniFile(serversIni(), watcher_); }
    // The main window sets its alarm here for its lifetime (null: callers alone hear of
    // failures).  Not part of where files live, hence allowed on a const object.
    void reportIniFailuresTo(IniWriteWatcher* watcher) const { watcher_ = watcher; }
    IniWriteWatcher* iniWatcher() const { return watcher_; }

private:
    QString folder_;
    QString logFolder_;
    QString downloadFolder_;
    bool installed_ = false;
    mutable IniWriteWatcher* watcher_ = nullptr;
};

// Joins a folder and a file name with the platform separator (no doubled separator).
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace quib
