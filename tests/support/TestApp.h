#pragma once
// Helpers shared by the tests: one QApplication for widget tests, and a temporary
// installation folder (the settings files live beside the executable, so a test gets its own).
#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>
#include <optional>

#include "core/platform/AppPaths.h"

namespace quib::test {

// Creates the QApplication once (offscreen platform unless set otherwise) and returns it.
void ensureApplication();

// Sets (or, given nothing, unsets) an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

class TempInstall {
public:
    TempInstall();
    const AppPaths& paths() const { return paths_; }
    QString path(const QString& file) const { return paths_.file(file); }
    // Writes bytes to a file in the folder.
    void writeFile(const QString& file, const std::string& bytes) const;
    std::string readFile(const QString& file) const;

private:
    QTemporaryDir dir_;
    AppPaths paths_;
};

}  // namespace quib::test
