#include <QSessionManager>

#include "ui/app/QuibApplication.h"
#include "ui/app/TIrcMainForm.h"
#include "core/app/QuibCore.h"
#include "core/platform/AppPaths.h"
#include "ui/platform/FontSetup.h"
#include "ui/platform/Translations.h"
#include "core/platform/TerminationSignal.h"
#include "ui/platform/WidgetPrompter.h"

int main(int argc, char** argv) {
    // Before the application starts any thread, so that every thread leaves the termination
    // signals to the descriptor.
    quib::TerminationSignal::blockInProcess();
    quib::QuibApplication app(argc, argv);
    quib::TerminationSignal termination;
    app.setApplicationName("Quib Version Alpha1");
    // The main window hides in the tray and the status window can be closed: the program ends
    // only through the main window's exit.
    app.setQuitOnLastWindowClosed(false);
    quib::installFontSubstitutions();
    quib::installKoreanQtTranslations(app);

    quib::WidgetPrompter prompter;
    app.setPrompter(&prompter);
    const quib::AppPaths paths = quib::AppPaths::forExecutable();

    quib::TIrcMainForm mainForm(std::make_unique<quib::QuibCore>(paths, prompter));
    prompter.setDefaultOwner(&mainForm);
    // exit(), not quit(): quit() first asks every window to close, and a window that only hides
    // would cancel it.  exit() also ends any nested loop of a message box still open.
    QObject::connect(&mainForm, &quib::TIrcMainForm::programEnded, &app,
                     [] { QCoreApplication::exit(0); });
    QObject::connect(&termination, &quib::TerminationSignal::requested, &mainForm,
                     &quib::TIrcMainForm::endSession);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm,
                     [&mainForm](QSessionManager&) { mainForm.endSession(); });
    mainForm.show();
    return app.exec();
}
