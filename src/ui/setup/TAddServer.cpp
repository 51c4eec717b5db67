/*
 * A dialog that adds a server to the servers ini file or edits a section already in it. The
 * constructor builds the controls and wires the main button to the Add or the Update action,
 * depending on the purpose. For editing, loadSection must be called first: it fills the fields and
 * records the section that UpdateExecute writes back. Both actions validate through readFields;
 * storeAndClose then writes the server and accepts, leaving editedSection_ naming the stored
 * section.
 */
#include "ui/setup/TAddServer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/Prompter.h"
#include "core/setup/ServerList.h"

namespace quib {

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

}  // namespace

TAddServer::TAddServer(const AppPaths& paths, Prompter& prompter, Purpose purpose, QWidget* parent)
    : QDialog(parent), paths_(paths), prompter_(prompter) {
    setObjectName(QStringLiteral("AddServer"));
    // MS Sans Serif is one of the names mapped at startup to an installed Korean family, so the
    // labels get Korean glyphs.
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    buildControls();

    Add = new QAction(QStringLiteral("추가"), this);
    Add->setObjectName(QStringLiteral("Add"));
    connect(Add, &QAction::triggered, this, &TAddServer::AddExecute);
    Update = new QAction(QStringLiteral("저장"), this);
    Update->setObjectName(QStringLiteral("Update"));
    connect(Update, &QAction::triggered, this, &TAddServer::UpdateExecute);

    // Both actions exist whatever the purpose, but the button reaches only the one chosen here.
    QAction* action = purpose == Purpose::Add ? Add : Update;
    QString caption =
        purpose == Purpose::Add ? QStringLiteral("서버 추가") : QStringLiteral("서버 편집");
    ServerAdd->setText(action->text());
    connect(ServerAdd, &QPushButton::clicked, action, &QAction::trigger);
    ServerEditor->setTitle(caption);
    setWindowTitle(caption);
}

TAddServer::~TAddServer() = default;

void TAddServer::buildControls() {
    ServerEditor = new QGroupBox(this);
    ServerEditor->setObjectName(QStringLiteral("ServerEditor"));
    StaticText1 = makeLabel(ServerEditor, "StaticText1", QStringLiteral("서버주소:"));
    EditAddress = makeEdit(ServerEditor, "EditAddress", kMaxAddressLength);
    EditAddress->setMinimumWidth(220);
    StaticText2 = makeLabel(ServerEditor, "StaticText2", QStringLiteral("서버포트:"));
    EditPort = makeEdit(ServerEditor, "EditPort", kMaxPortLength);
    // The default for a new server; loadSection overwrites it.
    EditPort->setText(QStringLiteral("6667"));
    EditPort->setMaximumWidth(60);
    StaticText4 = makeLabel(ServerEditor, "StaticText4", QStringLiteral("서버암호:"));
    EditPass = makeEdit(ServerEditor, "EditPass", kMaxPassLength);
    StaticText3 = makeLabel(ServerEditor, "StaticText3", QStringLiteral("서버 설명:"));
    EditDesc = new QPlainTextEdit(ServerEditor);
    EditDesc->setObjectName(QStringLiteral("EditDesc"));
    EditDesc->setFixedHeight(60);
    // The description edit has no length limit of its own, so limitDescription trims it after
    // every change.
    connect(EditDesc, &QPlainTextEdit::textChanged, this, &TAddServer::limitDescription);
    UseTls = new QCheckBox(QStringLiteral("SSL/TLS 보안 접속"), ServerEditor);
    UseTls->setObjectName(QStringLiteral("UseTls"));
    connect(UseTls, &QCheckBox::toggled, this, &TAddServer::UseTlsClick);
    CertLabel = makeLabel(ServerEditor, "CertLabel", QStringLiteral("인증서:"));
    EditCertFile = makeEdit(ServerEditor, "EditCertFile", 4096);
    EditCertFile->setPlaceholderText(QStringLiteral("(없음)"));
    EditCertFile->setToolTip(
        QStringLiteral("서버에 내 신원을 밝히는 인증서와 개인키가 함께 든 PEM 파일"));
    ChooseCert = new QPushButton(QStringLiteral("인증서 선택…"), ServerEditor);
    ChooseCert->setObjectName(QStringLiteral("ChooseCert"));
    // Kept from being an auto-default button, so Enter in a field goes to the default ServerAdd
    // instead of opening the file chooser.
    ChooseCert->setAutoDefault(false);
    connect(ChooseCert, &QPushButton::clicked, this, &TAddServer::ChooseCertClick);
    auto* certRow = new QHBoxLayout;
    certRow->addWidget(EditCertFile, 1);
    certRow->addWidget(ChooseCert);
    // Called directly so the certificate row starts disabled; with false it only disables and
    // never touches the port.
    UseTlsClick(false);
    EncodingLabel = makeLabel(ServerEditor, "EncodingLabel", QStringLiteral("인코딩:"));
    EncodingBox = new QComboBox(ServerEditor);
    EncodingBox->setObjectName(QStringLiteral("EncodingBox"));
    EncodingBox->setToolTip(QStringLiteral("인코딩"));
    // Index 0 is CP949 and index 1 is UTF-8; loadSection and readFields rely on this order.
    EncodingBox->addItems({QStringLiteral("CP949"), QStringLiteral("UTF-8")});
    // What must be filled says so while it is empty.
    for (QLineEdit* required : {EditAddress, EditPort})
        required->setPlaceholderText(QStringLiteral("꼭 써야 합니다"));
    EditDesc->setPlaceholderText(QStringLiteral("꼭 써야 합니다 (서버 목록에 보이는 이름)"));
    StaticText5 = makeLabel(ServerEditor, "StaticText5",
                            QStringLiteral("주의 : 암호가 걸려있는 서버일때만 암호를 넣으세요."));

    auto* fields = new QGridLayout(ServerEditor);
    fields->addWidget(StaticText1, 0, 0);
    fields->addWidget(EditAddress, 0, 1);
    fields->addWidget(StaticText2, 1, 0);
    fields->addWidget(EditPort, 1, 1, Qt::AlignLeft);
    fields->addWidget(StaticText4, 2, 0);
    fields->addWidget(EditPass, 2, 1);
    fields->addWidget(StaticText3, 3, 0, Qt::AlignTop);
    fields->addWidget(EditDesc, 3, 1);
    fields->addWidget(UseTls, 4, 1);
    fields->addWidget(CertLabel, 5, 0);
    fields->addLayout(certRow, 5, 1);
    fields->addWidget(EncodingLabel, 6, 0);
    fields->addWidget(EncodingBox, 6, 1, Qt::AlignLeft);
    fields->addWidget(StaticText5, 7, 0, 1, 2);
    fields->setColumnStretch(1, 1);

    ServerAdd = new QPushButton(this);
    ServerAdd->setObjectName(QStringLiteral("ServerAdd"));
    ServerAdd->setDefault(true);
    ServerReset = new QPushButton(QStringLiteral("취소"), this);
    ServerReset->setObjectName(QStringLiteral("ServerReset"));
    ServerReset->setAutoDefault(false);
    connect(ServerReset, &QPushButton::clicked, this, &TAddServer::ServerResetClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ServerAdd);
    buttons->addWidget(ServerReset);
    auto* top = new QVBoxLayout(this);
    top->addWidget(ServerEditor);
    top->addLayout(buttons);
}

void TAddServer::limitDescription() {
    QString text = EditDesc->toPlainText();
    // When the cut would leave a high surrogate as the last unit, one more unit is dropped so that
    // no half pair remains; the text then ends one unit below the limit.
    if (text.size() <= kMaxDescLength) return;
    qsizetype keep = kMaxDescLength;
    if (text[keep - 1].isHighSurrogate()) --keep;
    // Blocked so that setPlainText does not re-enter this slot through textChanged.
    QSignalBlocker quiet(EditDesc);
    EditDesc->setPlainText(text.left(keep));
    // Puts the caret back at the end, so further typing continues after the kept text.
    EditDesc->moveCursor(QTextCursor::End);
}

void TAddServer::loadSection(const std::string& section) {
    // A fresh ServerList reads the file on each call.
    ServerList::Server server = ServerList(paths_.serversIni()).read(section);
    EditAddress->setText(cp949::toUnicode(server.address));
    EditPort->setText(cp949::toUnicode(server.port));
    EditPass->setText(cp949::toUnicode(server.password));
    EditDesc->setPlainText(cp949::toUnicode(server.description));
    {
        // The stored port stays as it was: only the user's tick proposes another.
        QSignalBlocker keepPort(UseTls);
        UseTls->setChecked(server.useTls);
    }
    EditCertFile->setText(cp949::toUnicode(server.certFile));
    // Because UseTlsClick was blocked above, the enabled state of the certificate controls is set
    // here by hand.
    EditCertFile->setEnabled(server.useTls);
    ChooseCert->setEnabled(server.useTls);
    EncodingBox->setCurrentIndex(server.utf8 ? 1 : 0);
    // Remembered so that UpdateExecute writes back to the same section.
    editedSection_ = section;
}

bool TAddServer::readFields(ServerList::Server& server) {
    // Every field is copied into server before validation, so server is filled even when false is
    // returned.
    server.description = cp949::fromUnicode(EditDesc->toPlainText());
    // A name or an address ("irc.example.net", "127.0.0.1", "::1", "[::1]"); spaces around a
    // pasted one would make it unreachable.
    server.address = cp949::fromUnicode(EditAddress->text().trimmed());
    // The port is stored as typed, but it is checked after trimming below.
    server.port = cp949::fromUnicode(EditPort->text());
    server.password = cp949::fromUnicode(EditPass->text());
    server.useTls = UseTls->isChecked();
    server.certFile = cp949::fromUnicode(EditCertFile->text().trimmed());
    server.utf8 = EncodingBox->currentIndex() == 1;
    // The box names the first empty field, top to bottom, and the caret goes there.
    const std::pair<bool, std::pair<QWidget*, const char*>> required[] = {
        {server.address.empty(), {EditAddress, "서버주소"}},
        {server.port.empty(), {EditPort, "서버포트"}},
        {server.description.empty(), {EditDesc, "서버 설명"}},
    };
    // Only the first empty field is reported. For example, with the address filled but the port
    // and description empty, the box names 서버포트 and focus goes to EditPort.
    for (const auto& [empty, field] : required) {
        if (!empty) continue;
        // The prompter's texts are CP949 bytes, so the UTF-8 literal is converted first; the ASCII
        // caption needs no conversion.
        prompter_.message(
            this, cp949::fromUtf8(std::string("'") + field.second + "' 칸을 채워주세요."), "-_-");
        field.first->setFocus(Qt::OtherFocusReason);
        return false;
    }
    bool number = false;
    // toInt fails on anything but digits, so "abc" leaves number false, while "0" and "70000"
    // parse but fall outside 1 to 65535.
    const int port = EditPort->text().trimmed().toInt(&number);
    if (!number || port < 1 || port > 65535) {
        prompter_.message(this, cp949::fromUtf8("포트는 1에서 65535 사이의 숫자로 써주세요."),
                          cp949::fromUtf8("서버 추가"));
        EditPort->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void TAddServer::storeAndClose(const ServerList::Server& server) {
    // The dialog stays open on failure, with every field intact.
    if (!ServerList(paths_.serversIni()).write(server)) {
        // Closing as if stored would lose what was typed.
        prompter_.message(this, cp949::fromUtf8("서버 목록을 저장하지 못했습니다."), "Quib");
        return;
    }
    // Taken from the stored server, so after an add the caller can read the new section's name.
    editedSection_ = server.section;
    accept();
}

void TAddServer::AddExecute() {
    ServerList::Server server;
    if (!readFields(server)) return;
    // A section name is requested only after validation has passed.
    server.section = ServerList(paths_.serversIni()).newSectionName();
    storeAndClose(server);
}

void TAddServer::UpdateExecute() {
    ServerList::Server server;
    if (!readFields(server)) return;
    // Overwrites the section last loaded by loadSection or stored by this dialog.
    server.section = editedSection_;
    storeAndClose(server);
}

void TAddServer::ServerResetClick() {
    // Closes without writing anything.
    reject();
}

void TAddServer::UseTlsClick(bool on) {
    EditCertFile->setEnabled(on);
    ChooseCert->setEnabled(on);
    // Turning TLS off leaves the port as it is.
    if (!on) return;
    const QString port = EditPort->text().trimmed();
    // Only an empty port or the plain port is switched to the TLS port; any other port the user
    // typed is kept.
    if (port.isEmpty() || port == QLatin1String(ServerList::kPlainPort))
        EditPort->setText(QLatin1String(ServerList::kTlsPort));
}

void TAddServer::ChooseCertClick() {
    const std::optional<QString> file = prompter_.chooseOpenFile(
        this, cp949::fromUtf8("인증서 선택 (인증서와 개인키가 든 PEM 파일)"));
    // Cancelling the chooser leaves the current path unchanged.
    if (file) EditCertFile->setText(*file);
}

}  // namespace quib
