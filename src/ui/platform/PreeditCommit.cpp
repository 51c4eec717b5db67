#include "ui/platform/PreeditCommit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace quib {

void PreeditCommit::install(QCoreApplication& app) {
    if (app.findChild<PreeditCommit*>(QString(), Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new PreeditCommit(&app));
}

bool PreeditCommit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::InputMethod) {
        const auto* im = static_cast<QInputMethodEvent*>(event);
        composing_ = watched;
        preedit_ = im->preeditString();
        return false;
    }
    if (event->type() != QEvent::KeyPress || preedit_.isEmpty() || composing_ != watched)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // The input method commits what it composes (an InputMethod event that clears preedit_);
    // where none does, the syllable is committed here, so it is in the field exactly once.
    QGuiApplication::inputMethod()->commit();
    if (!preedit_.isEmpty() && composing_ == watched) {
        QInputMethodEvent commit;
        commit.setCommitString(preedit_);
        preedit_.clear();
        QCoreApplication::sendEvent(watched, &commit);
    }
    return false;
}

}  // namespace quib
