/*
 * Builds the group that DCC prompts share for ignoring a sender: a button with the caller's
 * caption above a check box, in a vertical layout. Nothing is connected here. The caller gets the
 * three widgets in the struct and wires their signals itself.
 */
#include "ui/dcc/DccIgnoreBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace quib {

DccIgnoreBox makeDccIgnoreBox(QWidget* parent, const QString& minuteCaption,
                              bool ignoredForever) {
    auto* group = new QGroupBox(QStringLiteral("DCC 공격 방어"), parent);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* forAMinute = new QPushButton(minuteCaption, group);
    forAMinute->setObjectName(QStringLiteral("Button1"));
    auto* forEver = new QCheckBox(QStringLiteral("평-_-생 무시"), group);
    forEver->setObjectName(QStringLiteral("CheckBox1"));
    // The box starts in the state the caller reads from the ignore list.
    forEver->setChecked(ignoredForever);
    // The button's text takes the whole width of the prompt; the box goes below it.
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addWidget(forAMinute);
    layout->addWidget(forEver);
    return {group, forAMinute, forEver};
}

}  // namespace quib
