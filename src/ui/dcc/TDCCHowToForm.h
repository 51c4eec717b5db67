#pragma once
// The download prompt: who offers which file, whether a file of that name is already in the
// download folder, and what to do about it.  Every offered file passes through it unless the
// user accepts offers at once: a new name is taken with 받기, an existing one resumed or
// overwritten as the Resume setting suggests.  Shown without a modal loop over its transfer
// window; the answer comes back as a signal.
#include <QDialog>

#include "core/dcc/DownloadOffer.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace quib {

class TDCCHowToForm : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Resume, Overwrite, SaveAs, Decline, IgnoreForAMinute, Receive };

    TDCCHowToForm(const DownloadOffer& offer, bool ignoredForever, QWidget* transferWindow);

    bool dontAskAgain() const;
    // Where a save chooser starts: the offered name in the download folder.
    QString suggestedPath() const { return suggestedPath_; }
    // Closes without answering again (the answer is known, or the transfer is gone).
    void dismiss();

signals:
    void answered(int choice);  // a Choice
    void ignoreForeverToggled(bool on);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Escape: as the close box

private:
    void choose(Choice choice);

    bool done_ = false;
    QString suggestedPath_;

    QGroupBox* GroupBox2;
    QLabel* Label5;
    QLabel* Panel2;
    QWidget* Panel3;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* NewName;
    QLabel* NewSizeMade;
    QWidget* Already;
    QLabel* Label1;
    QLabel* Label6;
    QLabel* OriginalName;
    QLabel* OriginalSizeMade;
    QLabel* Label9;
    QPushButton* Receive;
    QPushButton* Resume;
    QPushButton* Overwrite;
    QPushButton* OkOrSaveAs;
    QCheckBox* CheckBox2;
    QPushButton* Decline;
    QGroupBox* GroupBox1;
    QPushButton* Button1;
    QCheckBox* CheckBox1;
};

}  // namespace quib
