/*
 * Starts the whole program against a temporary installation, with a prompter that keeps the
 * message boxes it is asked for in lists a test can read. SetUp only makes sure the application
 * object exists; each test then builds and shows its own main window with startProgram. The
 * helpers find named children, fire named actions, read what the connection has queued to send,
 * and open the installation's settings and favourites files.
 */
#pragma once
// A main window in a temporary installation, with recorded message boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>

#include "core/app/QuibCore.h"
#include "support/Widgets.h"
#include "ui/app/TIrcMainForm.h"
#include "core/platform/IniFile.h"
#include "support/RecordingPrompter.h"
#include "support/TestApp.h"

namespace quib::test {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    std::unique_ptr<TIrcMainForm> startProgram() {
        auto form = std::make_unique<TIrcMainForm>(std::make_unique<QuibCore>(install.paths(), prompter));
        form->show();
        return form;
    }

    template <class T>
    static T* child(const QObject& form, const char* name) {
        return test::child<T>(form, name);
    }

    static void trigger(const QObject& form, const char* action) {
        // A name with no matching action does nothing at all, so a misspelt action fails only
        // through the test's later checks.
        if (auto* a = child<QAction>(form, action)) a->trigger();
    }

    // Gives an empty string when the form has no connection object, so tests can compare against
    // "" either way.
    static std::string sent(const TIrcMainForm& form) {
        return form.mainSock() ? form.mainSock()->pendingOutput() : std::string();
    }

    static int screenWidth() { return QGuiApplication::primaryScreen()->geometry().width(); }

    IniFile settings() const { return IniFile(install.paths().settingsIni()); }
    IniFile favorites() const { return IniFile(install.paths().favoriteIni()); }

    TempInstall install;
    RecordingPrompter prompter;
};

}  // namespace quib::test
