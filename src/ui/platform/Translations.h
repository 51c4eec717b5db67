#pragma once
// Qt's own dialogs (file and font choosers, the buttons of boxes) in Korean, from the
// translations the system's Qt brings.
class QCoreApplication;

namespace quib {

// Loads Qt's Korean translations into the application; false when they are not installed
// (the dialogs then stay in English).
bool installKoreanQtTranslations(QCoreApplication& app);

}  // namespace quib
