#pragma once
// The connect dialog: chooses the server and the identity; keeper of the connection profile.
// (Skeleton of the agreed interface; the setup work fills it in.)
#include <QDialog>
#include <functional>
#include <string>

namespace quib {

class AppPaths;
class Prompter;
struct ConnectionProfile;

class TIrcConnectForm : public QDialog {
    Q_OBJECT
public:
    // startConnect: the server connection's StartConnect(host, port).
    using StartConnectFn = std::function<bool(const std::string& host, const std::string& port)>;
    TIrcConnectForm(ConnectionProfile& profile, const AppPaths& paths, Prompter& prompter,
                    StartConnectFn startConnect, QWidget* parent = nullptr);
    ~TIrcConnectForm() override;
};

}  // namespace quib
