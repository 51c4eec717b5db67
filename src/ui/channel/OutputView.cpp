#include "ui/channel/OutputView.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/channel/LineStore.h"
#include "core/channel/LinkFinder.h"
#include "ui/platform/PaneFont.h"
#include "core/channel/TextFinder.h"

namespace quib {

namespace {

constexpr int kMargin = 2;
// Behind a line that names us: pale yellow, or a dark amber on a dark palette, where the
// default text is light.
const QColor kHighlight(255, 236, 160);
const QColor kDarkHighlight(96, 80, 24);
// Behind every match of a search, and behind the current one.
const QColor kFindMatch(255, 255, 0);
const QColor kFindCurrent(255, 150, 40);
// Layouts kept beyond those in view, so scrolling back and forth does not redo them.
constexpr size_t kSpareLayouts = 256;
// During a flood the view takes new lines in at most this often; faster gains nothing on screen
// and would spend the time on layout instead of on the lines.
constexpr int kRefreshIntervalMs = 20;

// The pane's default colours (the only ones with alpha 0) come from the palette: Text and Base,
// swapped by reverse.  Colour codes are the same on every palette.
QColor colourOf(Rgb rgb, const QPalette& palette) {
    if (rgb == kDefaultForeground) return palette.color(QPalette::Text);
    if (rgb == kDefaultBackground) return palette.color(QPalette::Base);
    return QColor::fromRgb(rgb);
}

bool isDark(const QColor& colour) {
    return colour.lightness() < 128;
}

// A place in the text: line and character offset.
struct TextPos {
    int64_t line = -1;
    int offset = 0;
    auto operator<=>(const TextPos&) const = default;
};

}  // namespace

struct OutputView::Impl {
    OutputView& view;
    LineStore& store;

    // The scroll bar counts lines: its value is the top line, its maximum the top line of the
    // last page, both from the oldest line the store keeps.  Lines keep their numbers when the
    // oldest leave, so the place in view and the selection stay on the same text.  Following
    // means showing the end and staying there as lines arrive.
    bool following = true;
    int64_t top = 0;
    // Lines the view has taken in; the store may hold more until the next refresh.
    int64_t knownCount = 0;
    int64_t lastPageTop = 0;
    int64_t barBase = 0;  // the line of the scroll bar's 0, as of the last refresh
    bool settingScrollBar = false;
    QElapsedTimer sinceRefresh;
    QTimer refreshTimer;

    struct CachedLayout {
        std::unique_ptr<QTextLayout> layout;
        std::vector<LinkSpan> links;
        int height = 0;
        uint64_t used = 0;
    };
    std::unordered_map<int64_t, CachedLayout> layouts;
    QString lineText;                  // reused for each line laid out
    std::vector<TextRun> lineRuns;
    uint64_t generation = 0;
    int layoutWidth = 0;

    struct Placed {
        int64_t line;
        int y;
        int height;
        QTextLayout* layout;
    };
    std::vector<Placed> placed;

    const TextFinder* finder = nullptr;
    int64_t findLine = -1;
    int findNth = -1;

    TextPos anchor;
    TextPos cursor;
    bool selecting = false;
    QString pressedLink;  // the link a press began on; opened if the release ends on it
    std::function<void(const QString&)> openLink = [](const QString& url) {
        QDesktopServices::openUrl(QUrl(url));
    };

    Impl(OutputView& v, LineStore& s) : view(v), store(s) {}

    int width() const { return std::max(1, view.viewport()->width() - 2 * kMargin); }
    int height() const { return view.viewport()->height(); }

    void forgetLayouts() {
        layouts.clear();
        placed.clear();
    }

    CachedLayout& layoutOf(int64_t line) {
        if (layoutWidth != width()) {
            forgetLayouts();
            layoutWidth = width();
        }
        CachedLayout& entry = layouts[line];
        entry.used = generation;
        if (entry.layout) return entry;

        store.textAndRuns(line, lineText, lineRuns);
        entry.layout = std::make_unique<QTextLayout>(lineText, view.font());
        QTextLayout& layout = *entry.layout;
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        QList<QTextLayout::FormatRange> formats;
        for (const TextRun& run : lineRuns) {
            QTextCharFormat format;
            if (run.bold) format.setFontWeight(QFont::Bold);
            if (run.underline) format.setFontUnderline(true);
            if (run.foreground != kDefaultForeground)
                format.setForeground(colourOf(run.foreground, view.palette()));
            if (run.background != kDefaultBackground)
                format.setBackground(colourOf(run.background, view.palette()));
            if (format.properties().isEmpty()) continue;
            formats.append(QTextLayout::FormatRange{run.start, run.length, format});
        }
        entry.links = LinkFinder::find(layout.text());
        for (const LinkSpan& link : entry.links) {
            QTextCharFormat underline;
            underline.setFontUnderline(true);
            formats.append(QTextLayout::FormatRange{link.start, link.length, underline});
        }
        layout.setFormats(formats);

        int y = 0;
        layout.beginLayout();
        for (QTextLine textLine = layout.createLine(); textLine.isValid();
             textLine = layout.createLine()) {
            textLine.setLineWidth(layoutWidth);
            textLine.setPosition(QPointF(0, 0));
            const Extent extent = extentOf(textLine);
            // The baseline on a whole pixel, with the room the tallest glyph needs above it.
            textLine.setPosition(QPointF(0, y + extent.above - textLine.ascent()));
            y += extent.above + extent.below;
        }
        layout.endLayout();
        entry.height = std::max(1, y);
        return entry;
    }

    struct Extent {
        int above;  // pixels above the baseline
        int below;  // pixels below it
    };

    // What a text line needs above and below its baseline.  The line's own ascent and descent
    // are those of the pane's font, but glyphs drawn from fallback fonts (Hangul in a Latin
    // font, box-drawing bars in a Korean one) and bold faces can reach further; the ink of every
    // glyph counts, so that no line draws into the next.  The line must sit at y = 0.
    static Extent extentOf(const QTextLine& line) {
        qreal above = line.ascent();
        qreal below = line.descent();
        const qreal baseline = line.ascent();
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                const QRectF ink = font.boundingRect(glyphs[i]);
                if (ink.isEmpty()) continue;
                const qreal shift = i < positions.size() ? positions[i].y() - baseline : 0;
                above = std::max(above, -(ink.top() + shift));
                below = std::max(below, ink.bottom() + shift);
            }
        }
        return Extent{int(std::ceil(above)), int(std::ceil(below))};
    }

    // Drops layouts far from the view; called once the lines in view are known.
    void trimLayouts() {
        if (layouts.size() <= placed.size() + kSpareLayouts) return;
        for (auto it = layouts.begin(); it != layouts.end();)
            it = it->second.used + 1 < generation ? layouts.erase(it) : std::next(it);
    }

    // The first line of the last page: going up from the last line until the view is full.
    int64_t computeLastPageTop() {
        int filled = 0;
        const int64_t first = store.firstLine();
        for (int64_t line = knownCount - 1; line >= first; --line) {
            filled += layoutOf(line).height;
            if (filled >= height()) return line;
        }
        return std::min(first, knownCount);
    }

    int64_t clampedToScrollBar(int64_t value) const { return std::min<int64_t>(value, INT_MAX); }

    // Brings the scroll bar up to date with the store and the view's size.
    void refresh() {
        refreshTimer.stop();
        sinceRefresh.start();
        ++generation;
        knownCount = store.lineCount();
        lastPageTop = computeLastPageTop();
        // A pane that is not painted (its window minimised or covered) lays out its last page
        // at every refresh and never places lines: its layouts are let go of here as well.
        trimLayouts();
        const int64_t first = barBase = store.firstLine();
        QScrollBar* bar = view.verticalScrollBar();
        settingScrollBar = true;
        bar->setRange(0, int(clampedToScrollBar(lastPageTop - first)));
        bar->setSingleStep(1);
        bar->setPageStep(int(std::clamp<int64_t>(knownCount - lastPageTop, 1, INT_MAX)));
        if (following || top >= lastPageTop) {
            following = true;
            top = lastPageTop;
            bar->setValue(bar->maximum());
        } else {
            // A top line that left the store gives way to the oldest one kept.
            top = std::max(top, first);
            bar->setValue(int(clampedToScrollBar(top - first)));
        }
        settingScrollBar = false;
        view.viewport()->update();
    }

    // Works out which lines are in view and where.  At the end the last line sits at the
    // bottom; elsewhere the top line sits at the top.  Text shorter than the view starts at the
    // top either way.
    void place() {
        ++generation;
        placed.clear();
        const int64_t count = knownCount;
        const int64_t first = store.firstLine();
        if (count <= first) return;
        if (following) {
            int y = height();
            for (int64_t line = count - 1; line >= first && y > 0; --line) {
                CachedLayout& entry = layoutOf(line);
                y -= entry.height;
                placed.push_back(Placed{line, y, entry.height, entry.layout.get()});
            }
            std::reverse(placed.begin(), placed.end());
            if (y > 0 && placed.front().line == first)
                for (Placed& p : placed) p.y -= y;
        } else {
            int y = 0;
            for (int64_t line = std::clamp(top, first, count - 1); line < count && y < height();
                 ++line) {
                CachedLayout& entry = layoutOf(line);
                placed.push_back(Placed{line, y, entry.height, entry.layout.get()});
                y += entry.height;
            }
        }
        trimLayouts();
    }

    TextPos posAt(QPoint point) {
        place();
        if (placed.empty()) return {};
        if (point.y() < placed.front().y) return TextPos{placed.front().line, 0};
        for (const Placed& p : placed) {
            if (point.y() >= p.y + p.height) continue;
            const qreal localY = point.y() - p.y;
            const qreal x = point.x() - kMargin;
            QTextLine hit = p.layout->lineAt(p.layout->lineCount() - 1);
            for (int i = 0; i < p.layout->lineCount(); ++i) {
                QTextLine textLine = p.layout->lineAt(i);
                if (localY < textLine.y() + textLine.height()) {
                    hit = textLine;
                    break;
                }
            }
            return TextPos{p.line, hit.xToCursor(x)};
        }
        const Placed& last = placed.back();
        return TextPos{last.line, int(last.layout->text().size())};
    }

    // The link under the point, if the point is over its text.
    const LinkSpan* linkAt(QPoint point) {
        place();
        for (const Placed& p : placed) {
            if (point.y() < p.y || point.y() >= p.y + p.height) continue;
            const CachedLayout& entry = layouts[p.line];
            if (entry.links.empty()) return nullptr;
            const qreal localY = point.y() - p.y;
            const qreal x = point.x() - kMargin;
            for (int i = 0; i < p.layout->lineCount(); ++i) {
                const QTextLine textLine = p.layout->lineAt(i);
                if (localY < textLine.y() || localY >= textLine.y() + textLine.height()) continue;
                if (x < textLine.x() || x >= textLine.x() + textLine.naturalTextWidth())
                    return nullptr;
                const int offset = textLine.xToCursor(x, QTextLine::CursorOnCharacter);
                for (const LinkSpan& link : entry.links)
                    if (offset >= link.start && offset < link.start + link.length) return &link;
                return nullptr;
            }
            return nullptr;
        }
        return nullptr;
    }

    std::pair<TextPos, TextPos> orderedSelection() const {
        return anchor <= cursor ? std::pair{anchor, cursor} : std::pair{cursor, anchor};
    }

    bool hasSelection() const { return anchor.line >= 0 && anchor != cursor; }

    QString selectedText() const {
        if (!hasSelection()) return {};
        auto [from, to] = orderedSelection();
        // What has left the store is no longer part of the selection.
        if (from.line < store.firstLine()) from = TextPos{store.firstLine(), 0};
        QString out;
        for (int64_t line = from.line; line <= to.line; ++line) {
            const QString text = store.text(line);
            const int start = line == from.line ? from.offset : 0;
            const int end = line == to.line ? to.offset : int(text.size());
            if (line != from.line) out += u'\n';
            out += QStringView(text).mid(start, std::max(0, end - start));
        }
        return out;
    }

    // The selected part of one line in view, as a format for QTextLayout::draw.
    QList<QTextLayout::FormatRange> selectionIn(const Placed& p) const {
        if (!hasSelection()) return {};
        auto [from, to] = orderedSelection();
        if (p.line < from.line || p.line > to.line) return {};
        const int length = int(p.layout->text().size());
        const int start = p.line == from.line ? from.offset : 0;
        const int end = p.line == to.line ? to.offset : length;
        if (end <= start && p.line == to.line) return {};
        QTextCharFormat format;
        const QPalette& palette = view.palette();
        // Kept visible while the focus is in the command line.
        format.setBackground(palette.color(QPalette::Active, QPalette::Highlight));
        format.setForeground(palette.color(QPalette::Active, QPalette::HighlightedText));
        // A line selected through its end shows the selection to the right edge.
        if (p.line != to.line) format.setProperty(QTextFormat::FullWidthSelection, true);
        return {QTextLayout::FormatRange{start, std::max(0, end - start), format}};
    }

    // The matches of the search in one line in view, under the selection.
    QList<QTextLayout::FormatRange> findMarksIn(const Placed& p) const {
        QList<QTextLayout::FormatRange> marks;
        if (!finder || finder->empty()) return marks;
        const std::vector<TextFinder::Span> spans = finder->matchesIn(p.layout->text());
        for (size_t i = 0; i < spans.size(); ++i) {
            QTextCharFormat format;
            const bool current = p.line == findLine && int(i) == findNth;
            format.setBackground(current ? kFindCurrent : kFindMatch);
            format.setForeground(Qt::black);
            marks.append(QTextLayout::FormatRange{spans[i].start, spans[i].length, format});
        }
        return marks;
    }

    void copySelection() {
        const QString text = selectedText();
        if (text.isEmpty()) return;
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(text, QClipboard::Clipboard);
        if (clipboard->supportsSelection()) clipboard->setText(text, QClipboard::Selection);
    }

    // A hidden view only catches up when it is shown.
    void onLinesAppended() {
        if (!view.isVisible() || refreshTimer.isActive()) return;
        const qint64 elapsed = sinceRefresh.isValid() ? sinceRefresh.elapsed() : kRefreshIntervalMs;
        if (elapsed >= kRefreshIntervalMs)
            refresh();
        else
            refreshTimer.start(int(kRefreshIntervalMs - elapsed));
    }
};

OutputView::OutputView(LineStore& store, QWidget* parent)
    : QAbstractScrollArea(parent), d(new Impl(*this, store)) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);  // the hand over links
    d->refreshTimer.setSingleShot(true);
    connect(&d->refreshTimer, &QTimer::timeout, this, [this] {
        if (isVisible()) d->refresh();
    });
    connect(&store, &LineStore::linesAppended, this, [this] { d->onLinesAppended(); });
    connect(&store, &LineStore::cleared, this, [this] {
        d->forgetLayouts();
        d->anchor = d->cursor = TextPos{};
        d->selecting = false;
        d->following = true;
        d->top = 0;
        d->knownCount = 0;
        d->lastPageTop = 0;
        d->barBase = 0;
        if (isVisible()) d->refresh();
    });
}

OutputView::~OutputView() {
    delete d;
}

LineStore& OutputView::store() const {
    return d->store;
}

void OutputView::setOutputFont(const QFont& font) {
    disconnect(paneFontFollowed_);
    paneFontFollowed_ = {};
    setFont(font);
}

void OutputView::followPaneFont(const QFont& fallback) {
    PaneFont& paneFont = PaneFont::instance();
    setFont(paneFont.chosen().value_or(fallback));
    if (!paneFontFollowed_)
        paneFontFollowed_ = connect(&paneFont, &PaneFont::changed, this,
                                    [this](const QFont& font) { setFont(font); });
}

QString OutputView::selectedText() const {
    return d->selectedText();
}

bool OutputView::isAtEnd() const {
    return d->following;
}

void OutputView::scrollToEnd() {
    d->following = true;
    if (isVisible()) d->refresh();
}

void OutputView::scrollPage(int direction) {
    verticalScrollBar()->triggerAction(direction < 0 ? QAbstractSlider::SliderPageStepSub
                                                     : QAbstractSlider::SliderPageStepAdd);
}

int64_t OutputView::firstLineInView() const {
    d->place();
    return d->placed.empty() ? -1 : d->placed.front().line;
}

int64_t OutputView::lastLineInView() const {
    d->place();
    return d->placed.empty() ? -1 : d->placed.back().line;
}

void OutputView::setFindMarks(const TextFinder* finder, int64_t currentLine, int currentNth) {
    d->finder = finder;
    d->findLine = currentLine;
    d->findNth = currentNth;
    viewport()->update();
}

void OutputView::scrollToLine(int64_t line) {
    if (!isVisible() || line < d->store.firstLine()) return;
    if (d->knownCount != d->store.lineCount()) d->refresh();
    if (line >= d->knownCount) return;
    d->place();
    if (!d->placed.empty() && line >= d->placed.front().line && line <= d->placed.back().line) {
        const Impl::Placed* shown = nullptr;
        for (const Impl::Placed& p : d->placed)
            if (p.line == line) shown = &p;
        // Wholly in view: nothing moves.
        if (shown && shown->y >= 0 && shown->y + shown->height <= d->height()) return;
    }
    if (line >= d->lastPageTop) {
        d->following = true;
        d->refresh();
        return;
    }
    const int64_t half = std::max<int64_t>(1, int64_t(d->placed.size()) / 2);
    d->following = false;
    d->top = std::max<int64_t>(d->store.firstLine(), line - half);
    verticalScrollBar()->setValue(int(d->clampedToScrollBar(d->top - d->barBase)));
    viewport()->update();
}

void OutputView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QColor base = palette().color(QPalette::Base);
    painter.fillRect(viewport()->rect(), base);
    painter.setPen(palette().color(QPalette::Text));
    d->place();
    for (const Impl::Placed& p : d->placed) {
        if (d->store.highlighted(p.line))
            painter.fillRect(QRect(0, p.y, viewport()->width(), p.height),
                             isDark(base) ? kDarkHighlight : kHighlight);
        QList<QTextLayout::FormatRange> marks = d->findMarksIn(p);
        marks.append(d->selectionIn(p));
        p.layout->draw(&painter, QPointF(kMargin, p.y), marks);
    }
}

void OutputView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (isVisible()) d->refresh();
}

void OutputView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    d->refresh();
}

void OutputView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() != QEvent::FontChange && event->type() != QEvent::PaletteChange) return;
    d->forgetLayouts();
    if (isVisible()) d->refresh();
}

void OutputView::scrollContentsBy(int, int) {
    if (d->settingScrollBar) return;
    const QScrollBar* bar = verticalScrollBar();
    d->following = bar->value() >= bar->maximum();
    d->top = d->following ? d->lastPageTop : d->barBase + bar->value();
    viewport()->update();
}

void OutputView::setLinkOpener(std::function<void(const QString&)> open) {
    d->openLink = std::move(open);
}

void OutputView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const LinkSpan* link = d->linkAt(event->position().toPoint());
    d->pressedLink = link ? link->url : QString();
    d->anchor = d->cursor = d->posAt(event->position().toPoint());
    d->selecting = true;
    viewport()->update();
}

void OutputView::mouseMoveEvent(QMouseEvent* event) {
    if (!d->selecting) {
        viewport()->setCursor(d->linkAt(event->position().toPoint()) ? Qt::PointingHandCursor
                                                                     : Qt::IBeamCursor);
        return QAbstractScrollArea::mouseMoveEvent(event);
    }
    const QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls a line at a time.
    QScrollBar* bar = verticalScrollBar();
    if (point.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (point.y() >= viewport()->height())
        bar->setValue(bar->value() + 1);
    d->cursor = d->posAt(point);
    viewport()->update();
}

void OutputView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    if (d->selecting) {
        d->cursor = d->posAt(event->position().toPoint());
        d->selecting = false;
        d->copySelection();
        viewport()->update();
        // A click on a link opens it; a drag that began on one only selects.
        if (!d->pressedLink.isEmpty() && !d->hasSelection()) {
            const LinkSpan* link = d->linkAt(event->position().toPoint());
            if (link && link->url == d->pressedLink && d->openLink) d->openLink(link->url);
        }
        d->pressedLink.clear();
    }
    emit leftButtonReleased();
}

void OutputView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        d->copySelection();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace quib
