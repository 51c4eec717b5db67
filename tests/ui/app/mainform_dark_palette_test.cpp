// On a dark desktop every text of the main window and the about box reads on what it is drawn
// on: the designed colours (navy links, white panels) give way where they would not.
#include <QApplication>
#include <QStyle>
#include <QTest>

#include "mainform_fixture.h"
#include "support/Palettes.h"
#include "ui/dialogs/TAboutForm.h"

namespace quib::test {
namespace {

using MainFormDarkPalette = MainFormTest;

TEST_F(MainFormDarkPalette, EveryTextReadsWhereItIsDrawn) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark palette" : "light palette");
        ScopedAppPalette palette(dark ? darkPalette() : QApplication::style()->standardPalette());
        auto form = startProgram();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_EQ(unreadableTexts(*form).join(u'\n').toStdString(), "");
        TAboutForm about;
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        EXPECT_EQ(unreadableTexts(about).join(u'\n').toStdString(), "");
    }
}

}  // namespace
}  // namespace quib::test
