/*
 * A find bar that floats over the top-right corner of an OutputView and keeps a PaneSearch over
 * the view's LineStore. Editing the text restarts the search from the last line in view. The
 * buttons, Enter and F3 then step through the matches. Each step goes through showCurrent, which
 * updates the count label, gives the view the finder and the current match to mark, and scrolls to
 * the match when asked. While the bar is open, appended or cleared lines refresh the matches.
 * Closing the bar hides it, removes the marks and gives the focus back to the widget that had it
 * before the bar opened.
 */
#include "ui/channel/FindBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

#include "core/channel/LineStore.h"
#include "core/channel/PaneSearch.h"
#include "ui/channel/OutputView.h"

namespace quib {

namespace {
constexpr int kEdgeGap = 4;
}

FindBar* FindBar::attach(OutputView* view) {
    // The bar is parented to the view, so the view owns it and deletes it.
    return new FindBar(view);
}

FindBar::FindBar(OutputView* view)
    : QFrame(view), view_(view), search_(std::make_unique<PaneSearch>(view->store())) {
    setObjectName(QStringLiteral("FindBar"));
    setAutoFillBackground(true);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setPlaceholderText(QStringLiteral("찾기"));
    FindEdit->setMinimumWidth(160);
    FindEdit->installEventFilter(this);
    FindPrevious = new QToolButton(this);
    FindPrevious->setObjectName(QStringLiteral("FindPrevious"));
    FindPrevious->setArrowType(Qt::UpArrow);
    FindPrevious->setToolTip(QStringLiteral("이전 (Shift+F3)"));
    FindNext = new QToolButton(this);
    FindNext->setObjectName(QStringLiteral("FindNext"));
    FindNext->setArrowType(Qt::DownArrow);
    FindNext->setToolTip(QStringLiteral("다음 (F3)"));
    FindCount = new QLabel(this);
    FindCount->setObjectName(QStringLiteral("FindCount"));
    // The label is sized for a five-digit count over a five-digit total, so the bar does not grow
    // as matches are counted.
    FindCount->setMinimumWidth(
        FindCount->fontMetrics().horizontalAdvance(QStringLiteral("00000/00000")));
    FindCount->setAlignment(Qt::AlignCenter);
    FindClose = new QToolButton(this);
    FindClose->setObjectName(QStringLiteral("FindClose"));
    FindClose->setText(QStringLiteral("×"));
    FindClose->setToolTip(QStringLiteral("닫기 (Esc)"));
    FindClose->setAutoRaise(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(3);
    layout->addWidget(FindEdit);
    layout->addWidget(FindCount);
    layout->addWidget(FindPrevious);
    layout->addWidget(FindNext);
    layout->addWidget(FindClose);
    setFrameShape(QFrame::StyledPanel);

    connect(FindEdit, &QLineEdit::textChanged, this, &FindBar::searchAgain);
    connect(FindNext, &QToolButton::clicked, this, &FindBar::findNext);
    connect(FindPrevious, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(FindClose, &QToolButton::clicked, this, &FindBar::closeBar);

    // The keys work wherever the focus is in the pane's window (mostly its command line).
    auto* find = new QShortcut(QKeySequence::Find, view);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, &FindBar::openBar);
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), view);
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, [this] {
        // F3 or Shift+F3 on a hidden bar opens it first, then steps.
        if (isHidden()) openBar();
        findNext();
    });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), view);
    previous->setContext(Qt::WindowShortcut);
    connect(previous, &QShortcut::activated, this, [this] {
        if (isHidden()) openBar();
        findPrevious();
    });

    const LineStore& store = view->store();
    connect(&store, &LineStore::linesAppended, this, &FindBar::linesChanged);
    connect(&store, &LineStore::cleared, this, &FindBar::linesChanged);
    view->installEventFilter(this);
    hide();
}

// The view owns the bar and goes first: its marks die with it.
FindBar::~FindBar() = default;

void FindBar::openBar() {
    QWidget* focused = window()->focusWidget();
    // The focus is remembered only when the bar opens from hidden, and never as the find field
    // itself, so opening the bar again does not overwrite it.
    if (isHidden() && focused && focused != FindEdit) focusBefore_ = focused;
    place();
    show();
    raise();
    FindEdit->setFocus(Qt::ShortcutFocusReason);
    FindEdit->selectAll();
    // An existing search is shown again without scrolling the view.
    if (!FindEdit->text().isEmpty()) showCurrent(false);
}

void FindBar::closeBar() {
    hide();
    view_->setFindMarks(nullptr);
    const QPointer<QWidget> back = focusBefore_;
    focusBefore_.clear();
    // The focus goes back only if that widget still exists and is visible; focusBefore_ is a
    // QPointer.
    if (back && back->isVisible()) back->setFocus(Qt::OtherFocusReason);
}

void FindBar::findNext() {
    search_->next();
    showCurrent(true);
}

void FindBar::findPrevious() {
    search_->previous();
    showCurrent(true);
}

void FindBar::searchAgain() {
    // A new search is anchored at the last line the view shows.
    search_->setText(FindEdit->text(), view_->lastLineInView());
    showCurrent(true);
}

void FindBar::linesChanged() {
    // Nothing is searched while the bar is hidden or the finder is empty.
    if (isHidden() || search_->finder().empty()) return;
    search_->update();
    showCurrent(false);
}

void FindBar::showCurrent(bool scroll) {
    const auto current = search_->current();
    if (search_->finder().empty())
        FindCount->clear();
    else
        FindCount->setText(QStringLiteral("%1/%2")
                               .arg(current ? search_->currentIndex() + 1 : 0)
                               .arg(search_->count()));
    // The view receives -1 for the line and the match number when there is no current match.
    view_->setFindMarks(&search_->finder(), current ? current->line : -1,
                        current ? current->nth : -1);
    if (scroll && current) view_->scrollToLine(current->line);
}

void FindBar::place() {
    adjustSize();
    const QRect area = view_->viewport()->geometry();
    // The width is capped at the viewport's width less both gaps; for example, a viewport 150 wide
    // and a hint of 300 give 142.
    const int width = std::min(sizeHint().width(), std::max(0, area.width() - 2 * kEdgeGap));
    // QRect::right is inclusive, hence the +1 to keep kEdgeGap pixels between the bar and the
    // viewport's right edge.
    setGeometry(area.right() - width - kEdgeGap + 1, area.top() + kEdgeGap, width,
                sizeHint().height());
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    // The bar follows the view's resizes while it is visible; the resize event is not consumed.
    if (watched == view_ && event->type() == QEvent::Resize && isVisible()) place();
    if (watched == FindEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            closeBar();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Enter steps backwards, and plain Enter steps forwards.
            if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace quib
