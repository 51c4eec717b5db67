/*
 * Shows modal message boxes, folder and file pickers and a font dialog for callers that pass CP949
 * text and any QObject as owner. Each method turns the dialog's outcome into an Answer, or into an
 * empty optional when the user backs out. The helpers map a Buttons set to Qt's standard buttons
 * and the clicked button back to an Answer.
 */
#include "platform/WidgetPrompter.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

#include "platform/Cp949.h"

namespace quib {

namespace {
// An owner that is not a widget, or null, gives null, so the dialog opens without a parent window.
QWidget* ownerWidget(QObject* owner) {
    return qobject_cast<QWidget*>(owner);
}

// A plain Ok set falls through to a lone Ok button.
QMessageBox::StandardButtons standardButtons(Buttons buttons) {
    switch (buttons) {
        case Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// Closing the box with Escape or its title bar counts as the negative answer.
Answer answerOf(int clicked, Buttons buttons) {
    switch (clicked) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            break;
    }
    // For a plain Ok box, closing it any other way still answers Ok.
    switch (buttons) {
        case Buttons::OkCancel:
            return Answer::Cancel;
        case Buttons::YesNo:
            return Answer::No;
        case Buttons::Ok:
            break;
    }
    return Answer::Ok;
}
}  // namespace

Answer WidgetPrompter::message(QObject* owner, const std::string& text, const std::string& caption,
                               Buttons buttons) {
    QMessageBox box(QMessageBox::NoIcon, cp949::toUnicode(caption), cp949::toUnicode(text),
                    standardButtons(buttons), ownerWidget(owner));
    // Texts often carry what a server or peer sent; never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    // Escape is tied to the negative button so that exec returns that button's code.
    if (buttons == Buttons::OkCancel) box.setEscapeButton(QMessageBox::Cancel);
    if (buttons == Buttons::YesNo) box.setEscapeButton(QMessageBox::No);
    return answerOf(box.exec(), buttons);
}

std::optional<QString> WidgetPrompter::chooseFolder(QObject* owner, const std::string& title) {
    QString folder = QFileDialog::getExistingDirectory(ownerWidget(owner), cp949::toUnicode(title));
    // The dialog returns an empty string when cancelled; that becomes no choice.
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

std::optional<QString> WidgetPrompter::chooseOpenFile(QObject* owner, const std::string& title) {
    QString file = QFileDialog::getOpenFileName(ownerWidget(owner), cp949::toUnicode(title));
    if (file.isEmpty()) return std::nullopt;
    return file;
}

std::optional<FontChoice> WidgetPrompter::chooseFont(QObject* owner, const FontChoice& initial) {
    bool ok = false;
    QFont start(initial.family);
    // A size of zero or less keeps the family's default size.
    if (initial.pointSize > 0) start.setPointSize(initial.pointSize);
    QFont font = QFontDialog::getFont(&ok, start, ownerWidget(owner));
    if (!ok) return std::nullopt;
    // Qt reports -1 for a font sized in pixels; the initial size is kept then.
    return FontChoice{font.family(), font.pointSize() > 0 ? font.pointSize() : initial.pointSize};
}

}  // namespace quib
