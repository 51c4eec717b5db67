#include "ui/app/PaneTitle.h"

namespace quib {

PaneTitle::PaneTitle(const char* name, const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setFixedHeight(20);
    // A narrow pane cuts its title instead of growing to fit it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

}  // namespace quib
