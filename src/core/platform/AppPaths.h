#pragma once
// Where the settings files live: the folder of the executable, so that a copy of the program in
// another folder is a separate installation.  Tests make one for a temporary folder.
#include <QString>
#include <string>

namespace quib {

class AppPaths {
public:
    explicit AppPaths(QString folder);
    static AppPaths forExecutable();  // QCoreApplication::applicationDirPath()

    const QString& folder() const { return folder_; }
    QString settingsIni() const { return file("settings.ini"); }
    QString favoriteIni() const { return file("favorite.ini"); }
    QString serversIni() const { return file("servers.ini"); }
    QString file(const QString& name) const;
    // The folder as CP949 bytes with a trailing separator (where the Korean Windows text
    // says "\", this is the platform separator).
    std::string folderWithSeparator() const;

private:
    QString folder_;
};

// Joins a folder and a file name with the platform separator (no doubled separator).
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace quib
