#pragma once
// The view over a LineStore: lays out and paints only the lines in view (QTextLayout with
// format ranges), wraps words, scrolls by line, keeps the end in view while the user is at the
// end, selects with the mouse and copies the selection to the clipboard on release.  A hidden
// view does no work per appended line.
#include <QAbstractScrollArea>

namespace quib {

class LineStore;

class OutputView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit OutputView(LineStore& store, QWidget* parent = nullptr);
    ~OutputView() override;

    LineStore& store() const;
    void setOutputFont(const QFont& font);
    // The selected text ("" when nothing is selected).
    QString selectedText() const;
    // True while the last line is in view (new lines then keep the view at the end).
    bool isAtEnd() const;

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

private:
    struct Impl;
    Impl* d;
};

}  // namespace quib
