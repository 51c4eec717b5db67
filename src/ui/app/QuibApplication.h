#pragma once
// The application object.  An exception that escapes an event handler is shown in a message box
// and the program goes on, instead of ending with the handler half done.
#include <QApplication>

namespace quib {

class Prompter;

class QuibApplication : public QApplication {
    Q_OBJECT
public:
    QuibApplication(int& argc, char** argv);

    // Where the exception boxes go; without one, a plain Qt message box.
    void setPrompter(Prompter* prompter) { prompter_ = prompter; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void showException(const char* what);

    Prompter* prompter_ = nullptr;
};

}  // namespace quib
