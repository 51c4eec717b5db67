#pragma once
// The advanced connect options: the user ID and invisible mode of the connection profile, and
// the server list editor (add, edit and delete the servers of servers.ini).  Shown modally from
// the connect dialog, which takes the results back when the user closes it with "닫기".
#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QIcon;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quib {

class AppPaths;
class Prompter;
class ServerList;

class TConnectFormAdv : public QDialog {
    Q_OBJECT
public:
    // The limit of the user ID box, in characters.
    static constexpr int kMaxUserIdLength = 10;

    TConnectFormAdv(const AppPaths& paths, Prompter& prompter, QWidget* parent = nullptr);
    ~TConnectFormAdv() override;

    // Shown in small letters, at most kMaxUserIdLength characters.
    void setUserId(const std::string& userId);
    std::string userId() const;
    void setInvisible(bool invisible);
    bool invisible() const;
    // Fills the list from servers.ini in file order and selects `section` when it is there.
    void showServers(const std::string& section);
    // The section of the selected server; empty when nothing is selected.
    std::string selectedSection() const;

    // Fills a server drop-down: one item per section, its ADDR (or with Caption::Described the
    // server's caption: description, else address and port) as the text and the section name
    // as the item's data, so the handlers act on the server the user sees whatever the order.
    // A secure server's item carries a lock and says so in its tool tip.
    enum class Caption { Address, Described };
    static QIcon secureServerIcon();
    static void fillServerList(QComboBox& list, const quib::ServerList& servers,
                               const std::vector<std::string>& sections, const std::string& select,
                               Caption caption = Caption::Address);

public slots:
    void CloseAndSetClick();
    void AddServerClick();
    void EditServerClick();
    void DeleteServerClick();

private:
    void buildControls();
    void UserIDEdited(const QString& text);

    const AppPaths& paths_;
    Prompter& prompter_;

    QLabel* Warn = nullptr;
    QLabel* StaticTextUserID = nullptr;
    QLineEdit* UserID = nullptr;
    QCheckBox* InvisibleMode = nullptr;
    QPushButton* CloseAndSet = nullptr;
    QGroupBox* ServerEditGroup = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ServerList = nullptr;
    QPushButton* AddServer = nullptr;
    QPushButton* EditServer = nullptr;
    QPushButton* DeleteServer = nullptr;
};

}  // namespace quib
