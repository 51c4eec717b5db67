#pragma once
// Says so when a settings file could not be written, so a lost setting is never a silent
// one: the first failure of the session in a box that nothing waits for (naming the file and
// the reason), every failure as a line in the status log.  A box for each failure would bury
// the user when the disk is full and every window stores its layout.
#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "core/platform/IniFile.h"

namespace quib {

class Prompter;

class SettingsWriteAlarm : public IniWriteWatcher {
public:
    // statusNote: a display line for the status log (CP949, with its CR LF).
    SettingsWriteAlarm(Prompter& prompter, std::function<void(std::string_view)> statusNote);

    void iniWriteFailed(const QString& path, const std::string& reason) override;
    bool boxShown() const { return boxShown_; }

private:
    Prompter& prompter_;
    std::function<void(std::string_view)> statusNote_;
    bool boxShown_ = false;
};

}  // namespace quib
