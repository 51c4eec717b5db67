#pragma once
// The about window: a borderless white box with the program's picture, the contact address,
// a label that copies the address and one that closes the window.
#include <QByteArray>
#include <QDialog>
#include <QString>

class QFrame;
class QLabel;

namespace quib {

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);
    ~TAboutForm() override;

    static QString contactAddress();
    // The picture as stored in the program (JPEG data).
    static QByteArray pictureData();

public slots:
    void Label2Click();  // close
    void Label3Click();  // copy the address

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();

    QFrame* Panel2 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
};

}  // namespace quib
