/*
 * Holds the advanced connect options and the server list editor. The user ID box is kept
 * lower-case and within kMaxUserIdLength characters, both while the user types and on the way in
 * and out. CP949 conversion happens wherever a std::string is taken or given. Each item in the
 * server drop-down carries its section name as item data. The add, edit and delete handlers act
 * through that data, open TAddServer modally where needed, and refill or trim the list so it
 * follows servers.ini. fillServerList and secureServerIcon are static and shared with the connect
 * dialog, which fills its own list the same way.
 */
#include "ui/setup/TConnectFormAdv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/Prompter.h"
#include "core/setup/ServerList.h"
#include "ui/platform/Controls.h"
#include "ui/setup/TAddServer.h"

namespace quib {

namespace {
// Small letters, at most `limit` characters, never half of a surrogate pair.
QString userIdText(const QString& text, int limit) {
    // The text is lower-cased first, then characters are counted. A high surrogate with a unit
    // after it advances end by 2, so a pair counts as one character and is never cut in half.
    // Example: "ABCDEFGHIJKL" with limit 10 gives "abcdefghij". A lone high surrogate at the very
    // end counts as one unit.
    QString lower = text.toLower();
    qsizetype end = 0;
    for (int characters = 0; end < lower.size() && characters < limit; ++characters)
        end += (lower[end].isHighSurrogate() && end + 1 < lower.size()) ? 2 : 1;
    return lower.left(end);
}

}  // namespace

TConnectFormAdv::TConnectFormAdv(const AppPaths& paths, Prompter& prompter, QWidget* parent)
    : QDialog(parent), paths_(paths), prompter_(prompter) {
    setObjectName(QStringLiteral("ConnectFormAdv"));
    setWindowTitle(QStringLiteral("고급 옵션"));
    // The 12-pixel 굴림 font set on the dialog is inherited by every child widget that buildControls
    // creates.
    QFont dialogFont(QStringLiteral("굴림"));
    dialogFont.setPixelSize(12);
    setFont(dialogFont);
    buildControls();
}

TConnectFormAdv::~TConnectFormAdv() = default;

void TConnectFormAdv::buildControls() {
    Warn = new QLabel(
        QStringLiteral("주의 : User ID는 유저 어카운트(계정)가 아닙니다. User ID는 닉네임 과는 "
                       "달리 다른사람과 같은 ID를 사용할 수 있으며(예 : quib), 소문자만 들어갈 "
                       "수 있습니다."),
        this);
    Warn->setObjectName(QStringLiteral("Warn"));
    Warn->setWordWrap(true);
    StaticTextUserID = new QLabel(QStringLiteral("User ID"), this);
    StaticTextUserID->setObjectName(QStringLiteral("StaticTextUserID"));
    UserID = new QLineEdit(this);
    UserID->setObjectName(QStringLiteral("UserID"));
    // The maximum length only stops typing early. UserIDEdited then lower-cases the text and
    // applies the surrogate-aware count.
    UserID->setMaxLength(kMaxUserIdLength);
    // textEdited fires only for edits by the user, not for setText, so the setText inside
    // UserIDEdited does not call this slot again.
    connect(UserID, &QLineEdit::textEdited, this, &TConnectFormAdv::UserIDEdited);
    InvisibleMode = new QCheckBox(QStringLiteral("인비지블(Invisible)모드"), this);
    InvisibleMode->setObjectName(QStringLiteral("InvisibleMode"));

    ServerEditGroup = new QGroupBox(QStringLiteral("서버리스트 관리"), this);
    ServerEditGroup->setObjectName(QStringLiteral("ServerEditGroup"));
    Label1 = new QLabel(QStringLiteral("서버리스트"), ServerEditGroup);
    Label1->setObjectName(QStringLiteral("Label1"));
    ServerList = new QComboBox(ServerEditGroup);
    ServerList->setObjectName(QStringLiteral("ServerList"));
    ServerList->setMinimumWidth(200);
    AddServer = makeButton(ServerEditGroup, "AddServer", QStringLiteral("추가"));
    connect(AddServer, &QPushButton::clicked, this, &TConnectFormAdv::AddServerClick);
    EditServer = makeButton(ServerEditGroup, "EditServer", QStringLiteral("편집"));
    connect(EditServer, &QPushButton::clicked, this, &TConnectFormAdv::EditServerClick);
    DeleteServer = makeButton(ServerEditGroup, "DeleteServer", QStringLiteral("삭제"));
    connect(DeleteServer, &QPushButton::clicked, this, &TConnectFormAdv::DeleteServerClick);

    CloseAndSet = new QPushButton(QStringLiteral("닫기"), this);
    CloseAndSet->setObjectName(QStringLiteral("CloseAndSet"));
    CloseAndSet->setDefault(true);
    connect(CloseAndSet, &QPushButton::clicked, this, &TConnectFormAdv::CloseAndSetClick);

    auto* userRow = new QHBoxLayout;
    userRow->addWidget(StaticTextUserID);
    userRow->addWidget(UserID, 1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(Label1);
    listRow->addWidget(ServerList, 1);
    auto* editRow = new QHBoxLayout;
    editRow->addStretch(1);
    editRow->addWidget(AddServer);
    editRow->addWidget(EditServer);
    editRow->addWidget(DeleteServer);
    auto* group = new QVBoxLayout(ServerEditGroup);
    group->addLayout(listRow);
    group->addLayout(editRow);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(CloseAndSet);

    auto* top = new QVBoxLayout(this);
    top->addWidget(Warn);
    top->addLayout(userRow);
    top->addWidget(InvisibleMode);
    top->addWidget(ServerEditGroup);
    top->addLayout(closeRow);
    setMinimumWidth(360);
}

// The box is rewritten only when the typed text needs changing. Typing "Ab" gives "ab" with the
// cursor where it was; if the text got shorter, the cursor is clamped to the new length.
void TConnectFormAdv::UserIDEdited(const QString& text) {
    QString fitted = userIdText(text, kMaxUserIdLength);
    if (fitted == text) return;
    int cursor = UserID->cursorPosition();
    UserID->setText(fitted);
    UserID->setCursorPosition(std::min<int>(cursor, int(fitted.size())));
}

void TConnectFormAdv::setUserId(const std::string& userId) {
    // Stored values pass through the same rule as typing, so a stored "QUIB" shows as "quib".
    UserID->setText(userIdText(cp949::toUnicode(userId), kMaxUserIdLength));
}

std::string TConnectFormAdv::userId() const {
    // The rule is applied again on the way out, and the result is converted to CP949 bytes.
    return cp949::fromUnicode(userIdText(UserID->text(), kMaxUserIdLength));
}

void TConnectFormAdv::setInvisible(bool invisible) {
    InvisibleMode->setChecked(invisible);
}

bool TConnectFormAdv::invisible() const {
    return InvisibleMode->isChecked();
}

void TConnectFormAdv::showServers(const std::string& section) {
    quib::ServerList servers(paths_.serversIni());
    // This list is in file order, unlike the connect dialog's name order. The selection is found
    // by section name, so the order does not affect which item is chosen.
    fillServerList(*ServerList, servers, servers.sectionsInFileOrder(), section);
}

std::string TConnectFormAdv::selectedSection() const {
    if (ServerList->currentIndex() < 0) return {};
    // The section name is the item's data. The visible text is only a caption, and two servers may
    // share one.
    QByteArray section = ServerList->currentData().toByteArray();
    return std::string(section.constData(), size_t(section.size()));
}

QIcon TConnectFormAdv::secureServerIcon() {
    // Drawn rather than shipped: a padlock, the usual sign of an encrypted connection.
    QPixmap lock(16, 16);
    lock.fill(Qt::transparent);
    QPainter painter(&lock);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
    painter.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
    painter.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
    painter.setPen(QPen(QColor(120, 90, 0), 1));
    painter.setBrush(QColor(230, 180, 40));
    painter.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(90, 60, 0));
    painter.drawEllipse(QRectF(7, 9.5, 2, 2));
    painter.drawRect(QRectF(7.5, 11, 1, 2.5));
    painter.end();
    return QIcon(lock);
}

void TConnectFormAdv::fillServerList(QComboBox& list, const quib::ServerList& servers,
                                     const std::vector<std::string>& sections,
                                     const std::string& select, Caption caption) {
    // The list is rebuilt from scratch. selected stays -1 unless some section matches select.
    list.clear();
    int selected = -1;
    for (const std::string& section : sections) {
        // Matching ignores case and takes the first match. An empty select never matches. The
        // index is taken before the item is added, so list.count() is the index the item is about
        // to get.
        if (!select.empty() && selected < 0 && quib::ServerList::equalNoCase(section, select))
            selected = list.count();
        // Each section is read from servers.ini as its item is added.
        const quib::ServerList::Server server = servers.read(section);
        const QByteArray data(section.data(), qsizetype(section.size()));
        const QString text = cp949::toUnicode(
            caption == Caption::Described ? quib::ServerList::caption(server) : server.address);
        if (!server.useTls) {
            list.addItem(text, data);
            continue;
        }
        list.addItem(secureServerIcon(), text, data);
        // The tool tip goes on the item just added, which sits at count() - 1.
        list.setItemData(list.count() - 1, QStringLiteral("SSL/TLS 보안 접속"), Qt::ToolTipRole);
    }
    // With -1 the box has no current item, which happens when select was empty or was not found.
    list.setCurrentIndex(selected);
}

void TConnectFormAdv::CloseAndSetClick() {
    accept();
}

void TConnectFormAdv::AddServerClick() {
    TAddServer editor(paths_, prompter_, TAddServer::Purpose::Add, this);
    // Only an accepted editor changes the list. The refill re-reads the file and selects the new
    // section by name.
    if (editor.exec() == QDialog::Accepted) showServers(editor.editedSection());
}

void TConnectFormAdv::EditServerClick() {
    std::string section = selectedSection();
    // With nothing selected, the user is told so and no editor opens.
    if (section.empty()) {
        prompter_.message(this, cp949::fromUtf8("편집할 서버를 골라주세요."), "Quib");
        return;
    }
    TAddServer editor(paths_, prompter_, TAddServer::Purpose::Update, this);
    editor.loadSection(section);
    // The refill re-reads the edited server, so a changed address or TLS flag shows. The selection
    // stays on the same section.
    if (editor.exec() == QDialog::Accepted) showServers(section);
}

void TConnectFormAdv::DeleteServerClick() {
    Answer answer = prompter_.message(this, cp949::fromUtf8("정말로 이 주소를 지울까요?"), "Quib",
                                      Buttons::YesNo);
    if (answer != Answer::Yes) return;
    int index = ServerList->currentIndex();
    // With nothing selected, there is nothing to erase, even after a "Yes".
    if (index < 0) return;
    // The erase goes by section name, which is taken from the item's data. It therefore removes
    // the server the user sees, even when list order and file order differ.
    quib::ServerList(paths_.serversIni(), paths_.iniWatcher()).erase(selectedSection());
    // The item is removed in place; the list is not refilled from the file.
    ServerList->removeItem(index);
    // Nothing selected afterwards: a second click must not delete a neighbour unseen.
    ServerList->setCurrentIndex(-1);
}

}  // namespace quib
