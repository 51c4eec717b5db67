#pragma once
// The find bar of an output pane: Ctrl+F in the pane's window opens it over the pane's top right
// corner, F3 and Shift+F3 (or Enter and Shift+Enter in its field) go to the next (newer) and the
// previous (older) match, Esc closes it.  Every match in view is marked, the current one stands
// out and is scrolled into view; the label counts "3/17".  One bar serves every kind of pane
// (channel, private, status, DCC chat); the search itself is the core's PaneSearch.
#include <QFrame>
#include <QPointer>
#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;

namespace quib {

class OutputView;
class PaneSearch;

class FindBar : public QFrame {
    Q_OBJECT
public:
    // Gives the pane its bar (hidden until asked for); the view owns it.
    static FindBar* attach(OutputView* view);
    ~FindBar() override;

    void openBar();
    void closeBar();
    void findNext();
    void findPrevious();
    const PaneSearch& search() const { return *search_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FindBar(OutputView* view);
    void searchAgain();
    void linesChanged();
    void showCurrent(bool scroll);
    void place();

    OutputView* view_;
    std::unique_ptr<PaneSearch> search_;
    QLineEdit* FindEdit = nullptr;
    QToolButton* FindPrevious = nullptr;
    QToolButton* FindNext = nullptr;
    QLabel* FindCount = nullptr;
    QToolButton* FindClose = nullptr;
    QPointer<QWidget> focusBefore_;
};

}  // namespace quib
