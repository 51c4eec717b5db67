#pragma once
// Adds a server to servers.ini or edits one.  Closes with Accepted once the server is stored.
#include <QDialog>
#include <string>

#include "core/setup/ServerList.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quib {

class AppPaths;
class Prompter;

class TAddServer : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { Add, Update };
    // Lengths of the four boxes.
    static constexpr int kMaxAddressLength = 255;
    static constexpr int kMaxPortLength = 5;
    static constexpr int kMaxPassLength = 588;
    static constexpr int kMaxDescLength = 588;

    TAddServer(const AppPaths& paths, Prompter& prompter, Purpose purpose,
               QWidget* parent = nullptr);
    ~TAddServer() override;

    // Fills the fields from the section that UpdateExecute will write.
    void loadSection(const std::string& section);
    // The section being edited; once Accepted, the section written (a new one when adding).
    const std::string& editedSection() const { return editedSection_; }

public slots:
    void AddExecute();
    void UpdateExecute();
    void ServerResetClick();
    void UseTlsClick(bool on);
    void ChooseCertClick();

private:
    void buildControls();
    void limitDescription();
    // The four fields as typed; false (after telling the user) when a required one is empty.
    bool readFields(ServerList::Server& server);
    void storeAndClose(const ServerList::Server& server);

    const AppPaths& paths_;
    Prompter& prompter_;
    std::string editedSection_;

    QAction* Add = nullptr;
    QAction* Update = nullptr;
    QGroupBox* ServerEditor = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* EditAddress = nullptr;
    QLabel* StaticText2 = nullptr;
    QLineEdit* EditPort = nullptr;
    QLabel* StaticText4 = nullptr;
    QLineEdit* EditPass = nullptr;
    QLabel* StaticText3 = nullptr;
    QPlainTextEdit* EditDesc = nullptr;
    QLabel* StaticText5 = nullptr;
    QCheckBox* UseTls = nullptr;
    QLabel* CertLabel = nullptr;
    QLineEdit* EditCertFile = nullptr;  // PEM: the client certificate and its key
    QPushButton* ChooseCert = nullptr;
    QLabel* EncodingLabel = nullptr;
    QComboBox* EncodingBox = nullptr;  // "CP949" (index 0) or "UTF-8"
    QPushButton* ServerAdd = nullptr;
    QPushButton* ServerReset = nullptr;
};

}  // namespace quib
