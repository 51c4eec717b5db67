#pragma once
// Enter while an input method is still composing a syllable (Hangul typed through fcitx5 or
// ibus): the line must go out with that syllable, once.  Qt hands the Return key to the field
// while the syllable is still preedit, outside the field's text, so without help the field
// sends the line without it and the syllable is left behind (or arrives with the next line).
//
// Installed once on the application, this filter notes every field's preedit; on Return or
// Enter to a field that has one, it asks the input method to commit it first, and where no
// input method answers (a preedit with no one behind it) commits it itself.  Every line edit
// that sends on Enter gets this, whatever its class.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QCoreApplication;

namespace quib {

class PreeditCommit : public QObject {
    Q_OBJECT
public:
    // Once per application; later calls do nothing.
    static void install(QCoreApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PreeditCommit(QObject* parent) : QObject(parent) {}
    QPointer<QObject> composing_;  // the field whose preedit is pending
    QString preedit_;
};

}  // namespace quib
