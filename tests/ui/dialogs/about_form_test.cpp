// The about window and the JPEG decoding behind its picture.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include "ui/dialogs/JpegImage.h"
#include "ui/dialogs/TAboutForm.h"
#include "support/TestApp.h"

namespace quib {
namespace {

// Every test here builds widgets or decodes a picture, so SetUp runs test::ensureApplication
// before each one.
class AboutForm : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
};

TEST_F(AboutForm, ShowsThePictureDecodedFromTheEmbeddedJpeg) {
    QByteArray jpeg = TAboutForm::pictureData();
    // FF D8 is the JPEG start-of-image marker, so the embedded data is checked to be a JPEG before
    // it is decoded.
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    QImage picture = decodeJpegImage(jpeg);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(209, 173));
    // The corners are the white of the window, the middle is not.
    EXPECT_GT(qGray(picture.pixel(1, 1)), 240);
    // Pixel (60, 50) lies well inside the 209 x 173 picture, far from the corner sampled above.
    EXPECT_LT(qGray(picture.pixel(60, 50)), 200);

    TAboutForm form;
    EXPECT_EQ(form.windowTitle(), "QUIB");
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.size(), QSize(312, 243));
    auto* image = form.findChild<QLabel*>("Image1");
    ASSERT_NE(image, nullptr);
    // The window is 312 x 243, but the label must hold the picture at its own decoded size.
    EXPECT_EQ(image->pixmap().size(), QSize(209, 173));
    // Label1 shows the contact address after a fixed prefix.
    EXPECT_EQ(form.findChild<QLabel*>("Label1")->text(), "MSN : " + TAboutForm::contactAddress());
}

TEST_F(AboutForm, CopiesExactlyTheAddressAndCloses) {
    TAboutForm form;
    form.show();
    // Different text goes on the clipboard first, so the check after the click proves the click
    // replaced it.
    QGuiApplication::clipboard()->setText("something else");
    auto* copy = form.findChild<QLabel*>("Label3");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), QStringLiteral("복사하기-_-"));
    EXPECT_EQ(copy->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "quib-dev@example.org");
    // Copying does not close the window; the click on Label2 below does.
    EXPECT_TRUE(form.isVisible());

    auto* close = form.findChild<QLabel*>("Label2");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("닫기"));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AboutForm, CorruptJpegDataGivesANullImage) {
    const QByteArray good = TAboutForm::pictureData();
    ASSERT_FALSE(good.isEmpty());
    QByteArray huge = good;
    // Claim 65000 x 65000 in the frame header.
    qsizetype sof = huge.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    huge[sof + 5] = char(0xFD);
    huge[sof + 6] = char(0xE8);
    huge[sof + 7] = char(0xFD);
    huge[sof + 8] = char(0xE8);
    QByteArray garbage = good;
    // Bytes from a third of the way in up to the last two are overwritten. The headers at the
    // start and the final two bytes stay intact.
    for (qsizetype i = good.size() / 3; i < good.size() - 2; ++i) garbage[i] = char(i * 7);
    struct Case {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"empty", {}},
        {"not a JPEG", "hello, this is not a picture"},
        {"start marker only", good.left(2)},
        {"header only", good.left(sof + 20)},
        {"cut in half", good.left(good.size() / 2)},
        {"scrambled data", garbage},
        {"absurd size", huge},
    };
    // Each bad input must give a null QImage; the case name is printed with any failure.
    for (const Case& c : cases) EXPECT_TRUE(decodeJpegImage(c.data).isNull()) << c.what;
}

}  // namespace
}  // namespace quib
