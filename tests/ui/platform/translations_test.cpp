// Qt's own dialogs speak Korean.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "support/TestApp.h"
#include "ui/platform/Translations.h"

namespace quib {
namespace {

// The Korean catalogues are installed on the running application object from the shared test
// helper, so later Qt widgets in this process read the translated texts.
TEST(QtTranslations, TheStandardButtonsAndChoosersReadKorean) {
    test::ensureApplication();
    // The loader must report success before any text is compared, so a catalogue that could not be
    // installed fails here instead of as a string mismatch.
    ASSERT_TRUE(installKoreanQtTranslations(*QCoreApplication::instance()));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("취소"));
    // The file and font dialogs are checked only for differing from the English source, so any
    // translation passes; the exact wording is fixed only for Cancel.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    EXPECT_NE(QCoreApplication::translate("QFontDialog", "Select Font"),
              QStringLiteral("Select Font"));
}

}  // namespace
}  // namespace quib
