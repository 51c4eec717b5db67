#pragma once
// The two ways both DCC prompts offer to ignore a sender: a button for a minute (the prompt
// answers with it) and a box for ever (its state goes to the ignore list as it is toggled).
#include <QString>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QWidget;

namespace quib {

struct DccIgnoreBox {
    QGroupBox* group;         // GroupBox1 "DCC 공격 방어"
    QPushButton* forAMinute;  // Button1
    QCheckBox* forEver;       // CheckBox1 "평-_-생 무시"
};

// minuteCaption: what the minute's button says ignoring (file offers, or every request).
DccIgnoreBox makeDccIgnoreBox(QWidget* parent, const QString& minuteCaption,
                              bool ignoredForever);

}  // namespace quib
