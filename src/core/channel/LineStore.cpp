#include "core/channel/LineStore.h"

#include <QMetaObject>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "core/channel/DisplayEncoding.h"
#include "core/channel/LineRecorder.h"

namespace quib {

namespace {

// Lines are kept as the bytes they arrived in, one after the other in chunks, each behind a
// small header (its length and kind as a varint); they are decoded and their attributes walked
// only when a view lays them out.  A line costs its bytes plus a byte or two, and appending is
// a copy.  Chunks grow from small (a quiet window holds little) to kMaxChunkBytes; a line never
// spans two chunks.  Every kIndexStride-th line's place is indexed.
constexpr size_t kFirstChunkBytes = 4 * 1024;
constexpr size_t kMaxChunkBytes = 1024 * 1024;
constexpr int64_t kIndexStride = 32;

// The header's two low bits.
constexpr uint64_t kDisplayBit = 1;    // a display line (attributes walked); else raw
constexpr uint64_t kHighlightBit = 2;  // a line that names us
constexpr int kHeaderFlagBits = 2;

std::string_view withoutLineEnd(std::string_view s) {
    if (s.size() >= 2 && s.substr(s.size() - 2) == "\r\n") return s.substr(0, s.size() - 2);
    if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
    return s;
}

bool isAscii(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}

bool isDefaultStyle(const StyleRun& run) {
    return run.foreground == kDefaultForeground && run.background == kDefaultBackground &&
           !run.bold && !run.underline;
}

// Control bytes are part of the text; shown as the Unicode control pictures so that they are
// visible and never act on the layout.
void showControlsAsPictures(QString& text) {
    auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    if (std::none_of(text.cbegin(), text.cend(), isControl)) return;
    for (QChar& c : text) {
        if (c.unicode() < 0x20)
            c = QChar(char16_t(0x2400 + c.unicode()));
        else if (c.unicode() == 0x7F)
            c = QChar(char16_t(0x2421));
    }
}

size_t varintSize(uint64_t value) {
    size_t size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

char* putVarint(char* out, uint64_t value) {
    while (value >= 0x80) {
        *out++ = char(uint8_t(value) | 0x80);
        value >>= 7;
    }
    *out++ = char(value);
    return out;
}

const char* getVarint(const char* in, uint64_t& value) {
    value = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t byte = uint8_t(*in++);
        value |= uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return in;
    }
}

}  // namespace

struct LineStore::Impl {
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        size_t capacity = 0;
        size_t used = 0;
        int64_t firstLine = 0;  // the number of the chunk's first line
    };
    struct Place {
        int64_t chunk;  // counted from the first chunk ever made, freed ones included
        uint32_t offset;
    };
    // The chunks still held; chunks[0] is chunk number `chunksFreed`.
    std::deque<Chunk> chunks;
    int64_t chunksFreed = 0;
    // Places of lines indexFirstGroup * kIndexStride, then every kIndexStride-th line on.
    std::deque<Place> index;
    int64_t indexFirstGroup = 0;
    int64_t count = 0;      // lines appended: the number the next line gets
    int64_t firstLine = 0;  // the oldest line kept; those before it are gone
    int64_t limit = 0;      // lines kept at most (0: all)
    int64_t firstId = 0;    // the id of line number 0 (ids are never reused after clear())
    int64_t bytesHeld = 0;
    int64_t bytesAppended = 0;  // header and text of every line since the last clear()
    bool signalPending = false;
    bool lastHighlighted = false;
    std::unique_ptr<LineRecorder> recorder;
    LineStore::Stamp stamp;

    // A line read back: its header and bytes.
    struct Stored {
        std::string_view bytes;
        bool display = false;
        bool highlighted = false;
    };

    // Reused for every line laid out.
    std::string visible;
    std::vector<StyleRun> byteRuns;
    std::string decodeScratch;
    // A stretch of text is decoded on its own: a character cut by attribute bytes becomes a
    // replacement character instead of swallowing the next stretch's first byte.
    QStringDecoder decoder{"windows-949", QStringConverter::Flag::Stateless};
    // The converter keeps a lead byte at the very end for a trail byte that never comes, and
    // drops it.  A line feed after it settles it (a replacement character) and is taken off.
    // A line of strictly valid UTF-8 is shown as UTF-8 (see DisplayEncoding); it holds no cut
    // characters, since attribute bytes never fall inside a UTF-8 sequence.
    QStringDecoder utf8Decoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};

    void append(std::string_view bytes, uint64_t flags) {
        const uint64_t header = (uint64_t(bytes.size()) << kHeaderFlagBits) | flags;
        const size_t needed = varintSize(header) + bytes.size();
        if (chunks.empty() || chunks.back().used + needed > chunks.back().capacity) {
            size_t grown = chunks.empty() ? kFirstChunkBytes
                                          : std::min(kMaxChunkBytes, chunks.back().capacity * 2);
            // Under a line limit a chunk holds at most about an eighth of the lines kept (by
            // their size so far): the chunk of lines that left, which waits for the chunk after
            // it to fill, and the chunk being filled then cost at most a quarter more instead
            // of a megabyte a pane.
            if (limit > 0 && count > 0)
                grown =
                    std::clamp(size_t(bytesAppended / count * limit / 8), kFirstChunkBytes, grown);
            freeTrimmedChunks();
            Chunk chunk;
            chunk.firstLine = count;
            chunk.capacity = std::max(grown, needed);
            chunk.bytes = std::make_unique_for_overwrite<char[]>(chunk.capacity);
            bytesHeld += int64_t(chunk.capacity);
            chunks.push_back(std::move(chunk));
        }
        Chunk& chunk = chunks.back();
        if (count % kIndexStride == 0)
            index.push_back(Place{chunksFreed + int64_t(chunks.size()) - 1, uint32_t(chunk.used)});
        char* out = putVarint(chunk.bytes.get() + chunk.used, header);
        std::memcpy(out, bytes.data(), bytes.size());
        chunk.used += needed;
        bytesAppended += int64_t(needed);
        ++count;
        lastHighlighted = flags & kHighlightBit;
        if (limit > 0 && count - firstLine > limit) firstLine = count - limit;
    }

    // The oldest lines are let go of by whole chunks, at most one chunk at a time after the
    // limit is reached, so trimming costs nothing per line; the lines of a chunk still partly
    // kept stay until the next chunk is full.  A chunk is freed only when no line kept can be
    // reached through it: the index finds a line by walking on from the start of its group.
    void freeTrimmedChunks() {
        const int64_t firstReachable = (firstLine / kIndexStride) * kIndexStride;
        bool freed = false;
        while (chunks.size() > 1 && chunks[1].firstLine <= firstReachable) {
            bytesHeld -= int64_t(chunks.front().capacity);
            chunks.pop_front();
            ++chunksFreed;
            freed = true;
        }
        if (!freed) return;
        while (!index.empty() && (indexFirstGroup + 1) * kIndexStride <= firstReachable) {
            index.pop_front();
            ++indexFirstGroup;
        }
    }

    Stored stored(int64_t line) const {
        Place at = index[size_t(line / kIndexStride - indexFirstGroup)];
        for (int64_t skip = line % kIndexStride;; --skip) {
            // The next line begins the next chunk when this one has no more.
            if (at.offset >= chunks[size_t(at.chunk - chunksFreed)].used) {
                ++at.chunk;
                at.offset = 0;
            }
            const Chunk& chunk = chunks[size_t(at.chunk - chunksFreed)];
            uint64_t header = 0;
            const char* begin = chunk.bytes.get() + at.offset;
            const char* bytes = getVarint(begin, header);
            const size_t length = size_t(header >> kHeaderFlagBits);
            if (skip == 0)
                return Stored{std::string_view(bytes, length), bool(header & kDisplayBit),
                              bool(header & kHighlightBit)};
            at.offset += uint32_t(size_t(bytes - begin) + length);
        }
    }

    // Decodes into `out` (room for maxUnits of the bytes); returns the end.
    QChar* decode(QChar* out, std::string_view bytes, bool utf8) {
        if (utf8)
            return utf8Decoder.appendToBuffer(
                out, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        if (bytes.empty() || static_cast<unsigned char>(bytes.back()) < 0x80)
            return decoder.appendToBuffer(out,
                                          QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        decodeScratch.assign(bytes);
        decodeScratch.push_back('\n');
        QChar* end = decoder.appendToBuffer(
            out, QByteArrayView(decodeScratch.data(), qsizetype(decodeScratch.size())));
        return end - 1;
    }

    size_t maxUnits(size_t bytes) const {
        return std::max(size_t(decoder.requiredSpace(qsizetype(bytes + 1))),
                        size_t(utf8Decoder.requiredSpace(qsizetype(bytes))));
    }

    // The text as shown and, for a styled display line, its runs.
    void read(int64_t line, QString* text, std::vector<TextRun>* runs) {
        if (runs) runs->clear();
        const Stored s = stored(line);
        std::string_view shown = s.bytes;
        bool styled = false;
        if (s.display) {
            walkAttributes(s.bytes, visible, byteRuns);
            shown = visible;
            styled = byteRuns.size() > 1 ||
                     (byteRuns.size() == 1 && !isDefaultStyle(byteRuns.front()));
        }
        if (isAscii(shown)) {
            if (text) *text = QString::fromLatin1(shown.data(), qsizetype(shown.size()));
            if (runs && styled)
                for (const StyleRun& r : byteRuns)
                    runs->push_back(TextRun{r.start, r.length, r.foreground, r.background, r.bold,
                                            r.underline});
        } else {
            const bool utf8 = DisplayEncoding::showAsUtf8(shown);
            QString decoded(qsizetype(styled ? 0 : maxUnits(shown.size())), Qt::Uninitialized);
            if (!styled) {
                decoded.truncate(decode(decoded.data(), shown, utf8) - decoded.constData());
            } else {
                size_t units = 0;
                for (const StyleRun& r : byteRuns) units += maxUnits(size_t(r.length));
                decoded.resize(qsizetype(units));
                QChar* begin = decoded.data();
                QChar* end = begin;
                for (const StyleRun& r : byteRuns) {
                    QChar* runBegin = end;
                    end = decode(end, shown.substr(size_t(r.start), size_t(r.length)), utf8);
                    if (end == runBegin || !runs) continue;
                    runs->push_back(TextRun{int32_t(runBegin - begin), int32_t(end - runBegin),
                                            r.foreground, r.background, r.bold, r.underline});
                }
                decoded.truncate(end - begin);
            }
            if (text) *text = std::move(decoded);
        }
        if (text && !s.display) showControlsAsPictures(*text);
    }

    void noteAppended(LineStore* store) {
        if (signalPending) return;
        signalPending = true;
        QMetaObject::invokeMethod(
            store,
            [store] {
                store->d->signalPending = false;
                emit store->linesAppended();
            },
            Qt::QueuedConnection);
    }
};

LineStore::LineStore(QObject* parent) : QObject(parent), d(new Impl) {}
LineStore::~LineStore() {
    delete d;
}

void LineStore::appendRaw(std::string_view bytes) {
    d->append(withoutLineEnd(bytes), 0);
    d->noteAppended(this);
}

void LineStore::recordOnly(std::string_view line) {
    if (!d->recorder || !d->recorder->listening()) return;
    walkAttributes(withoutLineEnd(line), d->visible, d->byteRuns);
    d->recorder->record(d->visible);
}

void LineStore::appendDisplayLine(std::string_view line, bool highlighted, bool record) {
    std::string stamped = d->stamp ? d->stamp() : std::string();
    std::string_view shown = withoutLineEnd(line);
    if (!stamped.empty()) {
        stamped.append(shown);
        shown = stamped;
    }
    d->append(shown, kDisplayBit | (highlighted ? kHighlightBit : 0));
    // The log takes the text as shown, without the attribute bytes.
    if (record) recordOnly(line);
    d->noteAppended(this);
}

void LineStore::setRecorder(std::unique_ptr<LineRecorder> recorder) {
    d->recorder = std::move(recorder);
}

void LineStore::setStamp(Stamp stamp) {
    d->stamp = std::move(stamp);
}

bool LineStore::highlighted(int64_t line) const {
    if (line < d->firstLine || line >= d->count) return false;
    // The window asks about each line as it arrives.
    if (line == d->count - 1) return d->lastHighlighted;
    return d->stored(line).highlighted;
}

void LineStore::clear() {
    d->firstId += d->count;
    d->chunks.clear();
    d->index.clear();
    d->chunksFreed = 0;
    d->indexFirstGroup = 0;
    d->count = 0;
    d->bytesAppended = 0;
    d->firstLine = 0;
    d->bytesHeld = 0;
    emit cleared();
}

void LineStore::setLineLimit(int64_t maxLines) {
    d->limit = std::max<int64_t>(0, maxLines);
    if (d->limit > 0 && d->count - d->firstLine > d->limit) d->firstLine = d->count - d->limit;
    d->freeTrimmedChunks();
}

int64_t LineStore::lineLimit() const {
    return d->limit;
}

int64_t LineStore::lineCount() const {
    return d->count;
}

int64_t LineStore::firstLine() const {
    return d->firstLine;
}

int64_t LineStore::firstLineId() const {
    return d->firstId;
}

void LineStore::forEachShown(int64_t from, const ShownVisitor& visit) const {
    if (from < d->firstLine) from = d->firstLine;
    if (from >= d->count) return;
    Impl::Place at = d->index[size_t(from / kIndexStride - d->indexFirstGroup)];
    int64_t line = from - from % kIndexStride;
    for (; line < d->count; ++line) {
        if (at.offset >= d->chunks[size_t(at.chunk - d->chunksFreed)].used) {
            ++at.chunk;
            at.offset = 0;
        }
        const Impl::Chunk& chunk = d->chunks[size_t(at.chunk - d->chunksFreed)];
        uint64_t header = 0;
        const char* begin = chunk.bytes.get() + at.offset;
        const char* bytes = getVarint(begin, header);
        const size_t length = size_t(header >> kHeaderFlagBits);
        at.offset += uint32_t(size_t(bytes - begin) + length);
        if (line < from) continue;
        std::string_view shown(bytes, length);
        if ((header & kDisplayBit) && std::any_of(shown.begin(), shown.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20;
            })) {
            walkAttributes(shown, d->visible, d->byteRuns);
            shown = d->visible;
        }
        visit(line, shown, !isAscii(shown) && DisplayEncoding::showAsUtf8(shown));
    }
}

QString LineStore::text(int64_t line) const {
    QString text;
    if (line >= d->firstLine && line < d->count) d->read(line, &text, nullptr);
    return text;
}

std::vector<TextRun> LineStore::runs(int64_t line) const {
    std::vector<TextRun> out;
    if (line >= d->firstLine && line < d->count) d->read(line, nullptr, &out);
    return out;
}

void LineStore::textAndRuns(int64_t line, QString& text, std::vector<TextRun>& runs) const {
    text.clear();
    runs.clear();
    if (line >= d->firstLine && line < d->count) d->read(line, &text, &runs);
}

int64_t LineStore::storageBytes() const {
    return d->bytesHeld + int64_t(d->chunks.size() * sizeof(Impl::Chunk) +
                                  d->index.size() * sizeof(Impl::Place));
}

}  // namespace quib
