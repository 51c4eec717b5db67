#pragma once
// The view over a LineStore: lays out and paints only the lines in view (QTextLayout with
// format ranges), wraps words, scrolls by line, keeps the end in view while the user is at the
// end, selects with the mouse and copies the selection to the clipboard on release.  A hidden
// view does no work per appended line.  The store must outlive the view.
#include <QAbstractScrollArea>
#include <cstdint>
#include <functional>

namespace quib {

class LineStore;
class TextFinder;

class OutputView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit OutputView(LineStore& store, QWidget* parent = nullptr);
    ~OutputView() override;

    LineStore& store() const;
    // A font of the pane's own: a later choice in the connect dialog leaves it as it is.
    void setOutputFont(const QFont& font);
    // The connect dialog's font when the user has chosen one, else `fallback`; a new choice
    // there is taken at once.
    void followPaneFont(const QFont& fallback);
    // The selected text ("" when nothing is selected).
    QString selectedText() const;
    // True while the last line is in view (new lines then keep the view at the end).
    bool isAtEnd() const;
    // Brings the last line into view and follows new lines again.
    void scrollToEnd();
    // A page up (-1) or down (+1), as PageUp and PageDown in the command line ask.
    void scrollPage(int direction);
    // What a click on a link does with its address; the desktop's browser unless replaced.
    void setLinkOpener(std::function<void(const QString&)> open);
    // The first and last line shown, wholly or in part (-1 when the store is empty).
    int64_t firstLineInView() const;
    int64_t lastLineInView() const;
    // Marks every match of the finder in the lines shown, the one at (line, nth) standing out;
    // null: no marks.  The finder must outlive the marks.
    void setFindMarks(const TextFinder* finder, int64_t currentLine = -1, int currentNth = -1);
    // Brings the line into view, in the middle of the pane unless it is on the last page.
    void scrollToLine(int64_t line);

signals:
    // Left button released over the view, after any selection was copied to the clipboard.
    void leftButtonReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Impl;
    Impl* d;
    QMetaObject::Connection paneFontFollowed_;
};

}  // namespace quib
