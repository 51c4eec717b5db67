/*
 * Installs PreeditCommit at start and catches exceptions that escape event delivery. Each one is
 * shown in a box through the prompter when one is set, and otherwise in a Qt critical message box.
 */
#include "ui/app/QuibApplication.h"

#include <QMessageBox>
#include <exception>

#include "core/platform/Cp949.h"
#include "core/platform/Prompter.h"
#include "ui/platform/PreeditCommit.h"

namespace quib {

QuibApplication::QuibApplication(int& argc, char** argv) : QApplication(argc, argv) {
    PreeditCommit::install(*this);
}

bool QuibApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(error.what());
    } catch (...) {
        // Nothing to say about an unknown exception; the box appears all the same.
        showException("");
    }
    // Reached only after a caught exception, and the event then counts as not handled.
    return false;
}

void QuibApplication::showException(const char* what) {
    const std::string caption = cp949::fromUnicode(applicationName());
    if (prompter_) {
        prompter_->message(nullptr, what, caption);
        return;
    }
    QMessageBox::critical(nullptr, applicationName(), cp949::toUnicode(what));
}

}  // namespace quib
