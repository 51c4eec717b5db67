/*
 * Reads and writes the [MyInfo] keys that govern receiving: the download folder, the answer for an
 * existing file, and auto-accept. Each read opens the settings file afresh.
 */
#include "core/dcc/ReceivePolicy.h"

#include "core/platform/AppPaths.h"
#include "core/platform/IniFile.h"

namespace quib {

namespace {
constexpr std::string_view kMyInfo = "MyInfo";
}  // namespace

ReceivePolicy readReceivePolicy(const AppPaths& paths) {
    const IniFile settings(paths.settingsIni());
    ReceivePolicy policy;
    policy.downloadDir =
        settings.readString(kMyInfo, "Download", paths.downloadFolderWithSeparator());
    // Only the stored numbers 0 and 1 pick Resume or Overwrite; any other number, such as 7 or -1,
    // falls to Ask.
    switch (settings.readInteger(kMyInfo, "Resume", int(ExistingFile::Ask))) {
        case int(ExistingFile::Resume):
            policy.existingFile = ExistingFile::Resume;
            break;
        case int(ExistingFile::Overwrite):
            policy.existingFile = ExistingFile::Overwrite;
            break;
        default:
            policy.existingFile = ExistingFile::Ask;
            break;
    }
    return policy;
}

bool readDccAutoAccept(const AppPaths& paths) {
    return IniFile(paths.settingsIni()).readBool(kMyInfo, "DccAutoAccept", false);
}

void rememberExistingFile(const AppPaths& paths, ExistingFile answer) {
    // The enum's number is stored, so Overwrite is written as 1 and a later readReceivePolicy maps
    // it back.
    paths.settings().writeInteger(kMyInfo, "Resume", int(answer));
}

}  // namespace quib
