#include "core/platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

#include "core/platform/Cp949.h"

namespace quib {

AppPaths::AppPaths(QString folder) : folder_(std::move(folder)) {}

AppPaths AppPaths::forExecutable() {
    return AppPaths(QCoreApplication::applicationDirPath());
}

QString AppPaths::file(const QString& name) const {
    return QDir(folder_).filePath(name);
}

std::string AppPaths::folderWithSeparator() const {
    std::string folder = cp949::fromUnicode(QDir::toNativeSeparators(folder_));
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

}  // namespace quib
