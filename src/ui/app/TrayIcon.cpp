/*
 * Builds the notification-area icon and its menu, and turns each menu pick or double click into a
 * signal that the main window acts on. The icon given at construction is kept as plainIcon_, and
 * the unread mark is always painted onto that copy. So turning the mark on and off never stacks or
 * strips dots. Whether a notification area exists is asked of areaAvailable, which gives a test's
 * stored answer first and the desktop's otherwise.
 */
#include "ui/app/TrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace quib {

namespace {

// A test's answer to whether the desktop has a notification area.
std::optional<bool> areaAnswer;

// Draws the plain icon at six sizes and paints a white-rimmed red dot in each top-right corner. At
// 32 the dot is 14.4 wide at x 16.6, y 1 with a pen of 2; at 16 it is 7.2 wide with a pen of 1. A
// size the icon cannot render starts from a transparent pixmap, so the marked icon still has the
// dot there.
QIcon withUnreadMark(const QIcon& plain) {
    QIcon marked;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = plain.pixmap(size, size);
        if (pixmap.isNull()) {
            pixmap = QPixmap(size, size);
            pixmap.fill(Qt::transparent);
        }
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal dot = size * 0.45;
        painter.setPen(QPen(Qt::white, qMax(1.0, size / 16.0)));
        painter.setBrush(QColor(220, 30, 30));
        painter.drawEllipse(QRectF(size - dot - 1, 1, dot, dot));
        painter.end();
        marked.addPixmap(pixmap);
    }
    return marked;
}

}  // namespace

void TrayIcon::setUnreadMark(bool marked) {
    // Setting the same state again returns before the six pixmaps are drawn again.
    if (marked == marked_) return;
    marked_ = marked;
    // Marking always draws from plainIcon_, and unmarking puts plainIcon_ back unchanged.
    setIcon(marked ? withUnreadMark(plainIcon_) : plainIcon_);
    setToolTip(marked ? QStringLiteral("Quib - 읽지 않은 메시지") : QStringLiteral("Quib"));
}

bool TrayIcon::areaAvailable() {
    // A test's answer wins until answerAreaAvailable(nullopt) clears it.
    return areaAnswer ? *areaAnswer : isSystemTrayAvailable();
}

void TrayIcon::answerAreaAvailable(std::optional<bool> answer) { areaAnswer = answer; }

TrayIcon::TrayIcon(QWidget* window)
    : QSystemTrayIcon(window->windowIcon(), window), plainIcon_(window->windowIcon()) {
    setObjectName("TrayIcon1");
    setToolTip("Quib");

    // The menu is the window's child, so the window deletes it; the actions below are re-parented
    // to the icon.
    auto* TrayPopup = new QMenu(window);
    TrayPopup->setObjectName("TrayPopup");
    auto addItem = [this, TrayPopup](const char* name, const QString& caption) {
        QAction* item = TrayPopup->addAction(caption);
        item->setObjectName(name);
        // The action stays in the menu, but the icon now owns it.
        item->setParent(this);
        return item;
    };
    QAction* N8 = addItem("N8", QStringLiteral("다시 접속하기"));
    connect(N8, &QAction::triggered, this, &TrayIcon::reconnectRequested);
    QAction* D1 = addItem("D1", QStringLiteral("접속끊기"));
    connect(D1, &QAction::triggered, this, &TrayIcon::disconnectRequested);
    TrayPopup->addSeparator();
    QAction* N10 = addItem("N10", QStringLiteral("새로운 채널에 입장하기"));
    connect(N10, &QAction::triggered, this, &TrayIcon::joinRequested);
    QAction* N11 = addItem("N11", QStringLiteral("채널리스트 보기"));
    connect(N11, &QAction::triggered, this, &TrayIcon::channelListRequested);
    TrayPopup->addSeparator();
    addItem("DCC1", QStringLiteral("DCC 파일전송"));
    addItem("DCC111", QStringLiteral("DCC 1:1 채팅"));
    TrayPopup->addSeparator();
    QAction* N14 = addItem("N14", QStringLiteral("열기(O)"));
    connect(N14, &QAction::triggered, this, &TrayIcon::openRequested);
    // The menu's default entry is the same command a double click sends.
    TrayPopup->setDefaultAction(N14);
    QAction* X1 = addItem("X1", QStringLiteral("프로그램 끝내기(X)"));
    connect(X1, &QAction::triggered, this, &TrayIcon::exitRequested);
    setContextMenu(TrayPopup);

    // Only a double click opens the window; single clicks and other activations are ignored here.
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        if (reason == DoubleClick) emit openRequested();
    });
    // Without an area the icon stays hidden; sendWindowToTray shows it if an area appears later.
    if (areaAvailable()) show();
}

}  // namespace quib
