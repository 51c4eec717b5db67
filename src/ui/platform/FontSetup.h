#pragma once
// Maps the Windows font names the windows ask for ("굴림", "굴림체", "MS Sans Serif") to the
// Korean fonts installed here.  Call once after QApplication exists.
namespace quib {
void installFontSubstitutions();
}
