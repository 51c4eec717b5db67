/*
 * Turns each failed settings write into a CP949 status line, and the first failure of this
 * object's lifetime also into a box that nothing waits for.
 */
#include "core/platform/SettingsWriteAlarm.h"

#include <QDir>

#include "core/platform/Cp949.h"
#include "core/platform/Prompter.h"

namespace quib {

SettingsWriteAlarm::SettingsWriteAlarm(Prompter& prompter,
                                       std::function<void(std::string_view)> statusNote)
    : prompter_(prompter), statusNote_(std::move(statusNote)) {}

void SettingsWriteAlarm::iniWriteFailed(const QString& path, const std::string& reason) {
    // The path is shown with the platform's separators and converted to CP949, to match the other
    // message bytes.
    const std::string file = cp949::fromUnicode(QDir::toNativeSeparators(path));
    if (statusNote_)
        statusNote_("\0034*** " + cp949::fromUtf8("설정을 저장하지 못했습니다: ") + file + " - " +
                    reason + "\r\n");
    // The flag is set before notify and never reset, so every later failure reaches only the
    // status line; the empty callback means nothing runs when the box closes.
    if (boxShown_) return;
    boxShown_ = true;
    prompter_.notify(nullptr,
                     cp949::fromUtf8("설정 파일을 저장하지 못했습니다.\n\n") + file + "\n" +
                         reason +
                         cp949::fromUtf8("\n\n바꾼 설정은 다음에 시작할 때 남아 있지 않습니다. "
                                         "이번 실행 동안 다시 실패하면 상태창에만 알립니다."),
                     "Quib", {});
}

}  // namespace quib
