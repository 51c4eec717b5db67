#pragma once
// The lines of an output pane or of the status log, stored compactly: as the bytes they arrived
// in, decoded and their attributes walked when a view lays them out.  Appending is a copy and
// never touches stored lines; OutputView lays out and paints only the lines in view.
//
// Lines are numbered from 0 in the order they came and keep their number.  With a line limit
// the oldest lines leave: firstLine() moves on, and their memory is given back chunk by chunk.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/irc/AttributeWalk.h"

namespace quib {

class LineRecorder;

// A run over the decoded text (UTF-16 offsets).
struct TextRun {
    int32_t start = 0;
    int32_t length = 0;
    Rgb foreground = kDefaultForeground;
    Rgb background = kDefaultBackground;
    bool bold = false;
    bool underline = false;
};

class LineStore : public QObject {
    Q_OBJECT
public:
    explicit LineStore(QObject* parent = nullptr);
    ~LineStore() override;

    // The status log: the text exactly as given; control bytes are kept and shown as text, the
    // line's own CR LF (or LF) ends it.
    void appendRaw(std::string_view bytes);
    // A display line: attribute bytes rendered into runs; the trailing CR LF ends it.
    // `highlighted`: a line that names us, shown marked.  `record`: the recorder hears it too.
    void appendDisplayLine(std::string_view line, bool highlighted = false, bool record = true);
    // A display line the pane does not show (a join a quiet channel hides): only the recorder
    // hears it.
    void recordOnly(std::string_view line);
    // Every display line appended from now on also goes to the recorder, which the store owns
    // (null: none).  Raw lines are not recorded.
    void setRecorder(std::unique_ptr<LineRecorder> recorder);
    // Asked for every display line appended from now on: text shown before the line (a time
    // stamp), empty for none.  Only the pane shows it; the recorder hears the line without it.
    using Stamp = std::function<std::string()>;
    void setStamp(Stamp stamp);
    // Forgets every line ("/clear"); views hear it through cleared() at once.
    void clear();

    // Keeps at most `maxLines` lines (0: every line); older lines leave now and from now on.
    void setLineLimit(int64_t maxLines);
    int64_t lineLimit() const;

    // The number the next line will get: the lines appended since the last clear().
    int64_t lineCount() const;
    // The oldest line still held (0 until the limit made lines leave).  Lines from firstLine()
    // to lineCount() - 1 can be read; asking for an older one gives an empty line.
    int64_t firstLine() const;
    // A line's id stays the same while the store holds it, also after clear() (the numbers
    // start again from 0, the ids do not): the id of line i is firstLineId() + i.
    int64_t firstLineId() const;
    // Walks the lines from `from` (at least firstLine()) to the last, in order, with the bytes each shows (a display
    // line without its attribute codes, a time stamp included) and whether they are shown as
    // UTF-8.  What a search over a whole pane reads; nothing is decoded.
    using ShownVisitor = std::function<void(int64_t line, std::string_view shown, bool utf8)>;
    void forEachShown(int64_t from, const ShownVisitor& visit) const;
    // The text as shown: bytes below 0x20 and 0x7F appear as the Unicode control pictures
    // (U+2400 + byte, U+2421), an incomplete double-byte character as U+FFFD.
    QString text(int64_t line) const;
    bool highlighted(int64_t line) const;
    // Runs of a display line (empty for a raw line: default style).
    std::vector<TextRun> runs(int64_t line) const;
    // Both at once, into the caller's buffers (what a view laying out a line needs).
    void textAndRuns(int64_t line, QString& text, std::vector<TextRun>& runs) const;
    // Bytes held for the lines (text and runs), for the memory figures.
    int64_t storageBytes() const;

signals:
    // Coalesced: emitted once per event-loop turn in which lines were appended.
    void linesAppended();
    // Every line is gone: views drop what they made of the old lines.
    void cleared();

private:
    struct Impl;
    Impl* d;
};

}  // namespace quib
