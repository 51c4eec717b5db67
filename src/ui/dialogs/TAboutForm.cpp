/*
 * Shows a frameless, fixed-size about box with a white background and widgets placed at absolute
 * positions. The picture comes from a compiled-in resource and is decoded by decodeJpegImage; if
 * the resource or the decoding fails, the label gets an empty pixmap. Two framed panels, each
 * holding a centred label, act as buttons. An event filter on those labels turns a left-button
 * release into copying the contact address to the clipboard or into closing the box.
 */
#include "ui/dialogs/TAboutForm.h"

#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include "ui/dialogs/JpegImage.h"
#include "ui/platform/Colours.h"

// The resources are compiled into a static library, whose initialiser the linker would drop
// unless something refers to it.  The macro must be used outside any namespace.
static void initQuibResources() {
    Q_INIT_RESOURCE(quib);
}

namespace quib {

namespace {

// The picture is centred across the form: (312-209)/2 = 51.
constexpr int kWidth = 312;
constexpr int kHeight = 243;
constexpr int kPictureWidth = 209;
constexpr int kPictureHeight = 173;

void paintWhite(QWidget* widget) {
    fillBackground(widget, Qt::white);
}

QFrame* makePanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    paintWhite(panel);
    return panel;
}

// The box frame is set before contentsRect() is read, so the label fills the panel inside its
// border. This means the caller must size the panel before calling this.
QLabel* makeButtonLabel(QFrame* panel, const char* name, const QString& caption) {
    panel->setFrameShape(QFrame::Box);
    auto* label = new QLabel(caption, panel);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setCursor(Qt::PointingHandCursor);
    label->setGeometry(panel->contentsRect());
    return label;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("QUIB"));
    setFixedSize(kWidth, kHeight);
    paintWhite(this);
    buildControls();
}

TAboutForm::~TAboutForm() = default;

QString TAboutForm::contactAddress() {
    return QStringLiteral("quib-dev@example.org");
}

// The resource initialiser runs before each read. A missing resource gives an empty array, and
// decodeJpegImage turns that into a null image.
QByteArray TAboutForm::pictureData() {
    initQuibResources();
    QFile file(QStringLiteral(":/about.jpg"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void TAboutForm::buildControls() {
    Panel2 = makePanel(this, "Panel2");
    Panel2->setGeometry(0, 0, kWidth, kHeight);

    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry((kWidth - kPictureWidth) / 2, 8, kPictureWidth, kPictureHeight);
    Image1->setPixmap(QPixmap::fromImage(decodeJpegImage(pictureData())));

    Label1 = new QLabel(QStringLiteral("MSN : ") + contactAddress(), Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    // The label spans the form width less an 8-pixel margin on each side.
    Label1->setGeometry(8, 186, kWidth - 16, 18);

    Panel3 = makePanel(Panel2, "Panel3");
    Panel3->setGeometry(56, 210, 96, 24);
    Label3 = makeButtonLabel(Panel3, "Label3", QStringLiteral("복사하기-_-"));
    Label3->installEventFilter(this);

    Panel1 = makePanel(Panel2, "Panel1");
    Panel1->setFont(QFont(QStringLiteral("굴림체")));
    Panel1->setGeometry(160, 210, 96, 24);
    Label2 = makeButtonLabel(Panel1, "Label2", QStringLiteral("닫기"));
    Label2->installEventFilter(this);
}

// Acts on the release, as a button click does, and consumes the event. All other events and
// widgets go to QDialog.
bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label3) {
            Label3Click();
            return true;
        }
        if (watched == Label2) {
            Label2Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::Label2Click() {
    close();
}

// Copies only the address, without the prefix that Label1 shows.
void TAboutForm::Label3Click() {
    QGuiApplication::clipboard()->setText(contactAddress());
}

}  // namespace quib
