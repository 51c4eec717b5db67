#include "ui/platform/WidgetPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>

#include "core/platform/Cp949.h"

namespace quib {

namespace {

QMessageBox::StandardButtons standardButtons(Buttons buttons) {
    switch (buttons) {
        case Buttons::OkCancel:
        case Buttons::SendCancel:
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
    switch (buttons) {
        case Buttons::OkCancel:
        case Buttons::SendCancel:
            return Answer::Cancel;
        case Buttons::YesNo:
            return Answer::No;
        case Buttons::Ok:
            break;
    }
    return Answer::Ok;
}
}  // namespace

QWidget* WidgetPrompter::ownerFor(QObject* owner) const {
    if (auto* widget = qobject_cast<QWidget*>(owner)) return widget;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    if (defaultOwner_ && defaultOwner_->isVisible()) return defaultOwner_;
    return nullptr;
}

// Every box lives on the heap behind a guard: its owner may be destroyed while it is open (the
// server connection ends and takes the channel window with it), and a box on the stack would
// then be freed twice.  A box that went with its owner counts as the negative answer.
Answer WidgetPrompter::message(QObject* owner, const std::string& text, const std::string& caption,
                               Buttons buttons) {
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::NoIcon, cp949::toUnicode(caption), cp949::toUnicode(text),
                        standardButtons(buttons), ownerFor(owner));
    // Texts often carry what a server or peer sent; never let them be read as markup.
    box->setTextFormat(Qt::PlainText);
    if (buttons == Buttons::OkCancel || buttons == Buttons::SendCancel)
        box->setEscapeButton(QMessageBox::Cancel);
    if (buttons == Buttons::SendCancel) {
        box->button(QMessageBox::Ok)->setText(QStringLiteral("보내기"));
        box->button(QMessageBox::Cancel)->setText(QStringLiteral("취소"));
    }
    if (buttons == Buttons::YesNo) box->setEscapeButton(QMessageBox::No);
    const int clicked = box->exec();
    if (!box) return answerOf(QMessageBox::NoButton, buttons);
    delete box.data();
    return answerOf(clicked, buttons);
}

Answer WidgetPrompter::askWithCheck(QObject* owner, const std::string& text,
                                    const std::string& caption, const std::string& checkText,
                                    bool& checked) {
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Question, cp949::toUnicode(caption), cp949::toUnicode(text),
                        QMessageBox::Yes | QMessageBox::No, ownerFor(owner));
    box->setTextFormat(Qt::PlainText);
    box->setEscapeButton(QMessageBox::No);
    box->setCheckBox(new QCheckBox(cp949::toUnicode(checkText)));
    box->checkBox()->setChecked(checked);
    const int clicked = box->exec();
    if (!box) return Answer::No;
    checked = box->checkBox()->isChecked();
    delete box.data();
    return answerOf(clicked, Buttons::YesNo);
}

// Shown without a loop of its own: the box deletes itself when closed, or goes with its owner
// (then `closed` still runs, as the box is gone).
void WidgetPrompter::notify(QObject* owner, const std::string& text, const std::string& caption,
                            std::function<void()> closed) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, cp949::toUnicode(caption),
                                cp949::toUnicode(text), QMessageBox::Ok, ownerFor(owner));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    QObject::connect(box, &QObject::destroyed, [closed = std::move(closed)] {
        if (closed) closed();
    });
    box->show();
}

namespace {
// Runs a file dialog on the heap; the selected path, or nothing when cancelled or when the
// dialog went with its owner.
std::optional<QString> runFileDialog(QWidget* owner, const QString& title,
                                     QFileDialog::FileMode mode, const QString& start = {},
                                     bool saving = false) {
    QPointer<QFileDialog> dialog = new QFileDialog(owner, title, start);
    dialog->setFileMode(mode);
    if (saving) dialog->setAcceptMode(QFileDialog::AcceptSave);
    if (mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
    const int result = dialog->exec();
    if (!dialog) return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.front().isEmpty())
        return std::nullopt;
    return chosen.front();
}
}  // namespace

std::optional<QString> WidgetPrompter::chooseFolder(QObject* owner, const std::string& title) {
    return runFileDialog(ownerFor(owner), cp949::toUnicode(title), QFileDialog::Directory);
}

std::optional<QString> WidgetPrompter::chooseOpenFile(QObject* owner, const std::string& title) {
    return runFileDialog(ownerFor(owner), cp949::toUnicode(title), QFileDialog::ExistingFile);
}

std::optional<QString> WidgetPrompter::chooseSaveFile(QObject* owner, const std::string& title,
                                                      const QString& startPath) {
    return runFileDialog(ownerFor(owner), cp949::toUnicode(title), QFileDialog::AnyFile, startPath,
                         true);
}

std::optional<FontChoice> WidgetPrompter::chooseFont(QObject* owner, const FontChoice& initial) {
    QFont start(initial.family);
    if (initial.pointSize > 0) start.setPointSize(initial.pointSize);
    QPointer<QFontDialog> dialog = new QFontDialog(start, ownerFor(owner));
    const int result = dialog->exec();
    if (!dialog) return std::nullopt;
    const QFont font = dialog->selectedFont();
    delete dialog.data();
    if (result != QDialog::Accepted) return std::nullopt;
    return FontChoice{font.family(), font.pointSize() > 0 ? font.pointSize() : initial.pointSize};
}

std::optional<QString> WidgetPrompter::askText(QObject* owner, const std::string& title,
                                               const std::string& label, const QString& initial) {
    QPointer<QInputDialog> dialog = new QInputDialog(ownerFor(owner));
    dialog->setWindowTitle(cp949::toUnicode(title));
    dialog->setLabelText(cp949::toUnicode(label));
    dialog->setTextValue(initial);
    dialog->setOkButtonText(QStringLiteral("확인"));
    dialog->setCancelButtonText(QStringLiteral("취소"));
    dialog->resize(std::max(dialog->sizeHint().width(), 360), dialog->sizeHint().height());
    const int result = dialog->exec();
    if (!dialog) return std::nullopt;
    const QString text = dialog->textValue();
    delete dialog.data();
    if (result != QDialog::Accepted) return std::nullopt;
    return text;
}

}  // namespace quib
