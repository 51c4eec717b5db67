#include "core/channel/LineStore.h"

#include <QMetaObject>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/channel/DisplayEncoding.h"
#include "core/channel/LineRecorder.h"

namespace quib {

namespace {

// Text and runs live in large chunks, one line after the other, so a line costs its characters
// plus a small record, and appending never moves what is already stored.
constexpr size_t kChunkBytes = 256 * 1024;
constexpr size_t kRecordsPerBlock = 4096;
constexpr uint32_t kWideFlag = 0x80000000u;
constexpr uint32_t kHighlightFlag = 0x40000000u;
constexpr uint32_t kFlags = kWideFlag | kHighlightFlag;

struct LineRecord {
    uint32_t chunk;
    uint32_t offset;           // of the text within the chunk; runs follow, 4-aligned
    uint32_t length;           // characters
    uint32_t runCountAndWide;  // runs stored (0 = default style); kWideFlag = UTF-16 text;
                               // kHighlightFlag = a line that names us
};

size_t alignUp(size_t value, size_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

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

}  // namespace

struct LineStore::Impl {
    std::vector<std::unique_ptr<char[]>> chunks;
    size_t chunkUsed = 0;
    size_t chunkCapacity = 0;
    std::vector<std::unique_ptr<LineRecord[]>> recordBlocks;
    int64_t count = 0;
    int64_t bytesHeld = 0;
    bool signalPending = false;
    std::unique_ptr<LineRecorder> recorder;

    // Reused for every display line.
    std::string visible;
    std::vector<StyleRun> byteRuns;
    std::vector<TextRun> textRuns;
    std::string decodeScratch;
    // A stretch of text is decoded on its own: a character cut by attribute bytes becomes a
    // replacement character instead of swallowing the next stretch's first byte.
    QStringDecoder decoder{"windows-949", QStringConverter::Flag::Stateless};

    // The converter keeps a lead byte at the very end for a trail byte that never comes, and
    // drops it.  A line feed after it settles it (a replacement character) and is taken off.
    // A line of strictly valid UTF-8 is shown as UTF-8 (see DisplayEncoding); it holds no cut
    // characters, since attribute bytes never fall inside a UTF-8 sequence.
    QStringDecoder utf8Decoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    bool lineIsUtf8 = false;

    QChar* decode(QChar* out, std::string_view bytes) {
        if (lineIsUtf8)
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

    // Room for `bytes` at the end of the current chunk, or a new chunk.
    char* reserve(size_t bytes) {
        if (chunks.empty() || alignUp(chunkUsed, 4) + bytes > chunkCapacity) {
            chunkCapacity = std::max(kChunkBytes, bytes);
            chunks.push_back(std::make_unique_for_overwrite<char[]>(chunkCapacity));
            bytesHeld += int64_t(chunkCapacity);
            chunkUsed = 0;
        }
        chunkUsed = alignUp(chunkUsed, 4);
        return chunks.back().get() + chunkUsed;
    }

    LineRecord& newRecord() {
        size_t slot = size_t(count) % kRecordsPerBlock;
        if (slot == 0) {
            recordBlocks.push_back(std::make_unique_for_overwrite<LineRecord[]>(kRecordsPerBlock));
            bytesHeld += int64_t(kRecordsPerBlock * sizeof(LineRecord));
        }
        ++count;
        return recordBlocks.back()[slot];
    }

    LineRecord& record(int64_t line) {
        return recordBlocks[size_t(line) / kRecordsPerBlock][size_t(line) % kRecordsPerBlock];
    }
    const LineRecord& record(int64_t line) const {
        return recordBlocks[size_t(line) / kRecordsPerBlock][size_t(line) % kRecordsPerBlock];
    }

    const char* textOf(const LineRecord& r) const { return chunks[r.chunk].get() + r.offset; }

    // Stores text (already in place at the chunk's end, `textBytes` long) and the runs after it.
    void commit(uint32_t length, size_t textBytes, bool wide, const std::vector<TextRun>& runs) {
        char* base = chunks.back().get();
        size_t runsAt = alignUp(chunkUsed + textBytes, 4);
        if (!runs.empty()) std::memcpy(base + runsAt, runs.data(), runs.size() * sizeof(TextRun));
        LineRecord& r = newRecord();
        r.chunk = uint32_t(chunks.size() - 1);
        r.offset = uint32_t(chunkUsed);
        r.length = length;
        r.runCountAndWide = uint32_t(runs.size()) | (wide ? kWideFlag : 0);
        chunkUsed = runsAt + runs.size() * sizeof(TextRun);
    }

    // Places the text of a line with the given byte runs (empty = one default stretch).
    void store(std::string_view text, const std::vector<StyleRun>& runs, bool styled) {
        textRuns.clear();
        // Room for the runs and for aligning them.
        const size_t runBytes = (styled ? runs.size() * sizeof(TextRun) : 0) + 4;
        if (isAscii(text)) {
            char* out = reserve(text.size() + runBytes);
            std::memcpy(out, text.data(), text.size());
            if (styled)
                for (const StyleRun& s : runs)
                    textRuns.push_back(TextRun{s.start, s.length, s.foreground, s.background,
                                               s.bold, s.underline});
            commit(uint32_t(text.size()), text.size(), false, textRuns);
            return;
        }
        lineIsUtf8 = DisplayEncoding::showAsUtf8(text);
        size_t units = 0;
        if (!styled)
            units = maxUnits(text.size());
        else
            for (const StyleRun& s : runs) units += maxUnits(size_t(s.length));
        char* out = reserve(units * sizeof(char16_t) + runBytes);
        QChar* begin = reinterpret_cast<QChar*>(out);
        QChar* end = begin;
        if (!styled) {
            end = decode(end, text);
        } else {
            for (const StyleRun& s : runs) {
                QChar* runBegin = end;
                end = decode(end, text.substr(size_t(s.start), size_t(s.length)));
                if (end == runBegin) continue;
                textRuns.push_back(TextRun{int32_t(runBegin - begin), int32_t(end - runBegin),
                                           s.foreground, s.background, s.bold, s.underline});
            }
        }
        const size_t decoded = size_t(end - begin);
        commit(uint32_t(decoded), decoded * sizeof(char16_t), true, textRuns);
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
    d->byteRuns.clear();
    d->store(withoutLineEnd(bytes), d->byteRuns, false);
    d->noteAppended(this);
}

void LineStore::appendDisplayLine(std::string_view line, bool highlighted) {
    walkAttributes(withoutLineEnd(line), d->visible, d->byteRuns);
    bool styled =
        d->byteRuns.size() > 1 || (d->byteRuns.size() == 1 && !isDefaultStyle(d->byteRuns.front()));
    d->store(d->visible, d->byteRuns, styled);
    if (highlighted) d->record(d->count - 1).runCountAndWide |= kHighlightFlag;
    if (d->recorder) d->recorder->record(d->visible);
    d->noteAppended(this);
}

void LineStore::setRecorder(std::unique_ptr<LineRecorder> recorder) {
    d->recorder = std::move(recorder);
}

bool LineStore::highlighted(int64_t line) const {
    if (line < 0 || line >= d->count) return false;
    return d->record(line).runCountAndWide & kHighlightFlag;
}

void LineStore::clear() {
    d->chunks.clear();
    d->chunkUsed = 0;
    d->chunkCapacity = 0;
    d->recordBlocks.clear();
    d->count = 0;
    d->bytesHeld = 0;
    emit cleared();
}

int64_t LineStore::lineCount() const {
    return d->count;
}

QString LineStore::text(int64_t line) const {
    if (line < 0 || line >= d->count) return {};
    const LineRecord& r = d->record(line);
    const char* data = d->textOf(r);
    QString text = (r.runCountAndWide & kWideFlag)
                       ? QString(reinterpret_cast<const QChar*>(data), qsizetype(r.length))
                       : QString::fromLatin1(data, qsizetype(r.length));
    showControlsAsPictures(text);
    return text;
}

std::vector<TextRun> LineStore::runs(int64_t line) const {
    std::vector<TextRun> out;
    if (line < 0 || line >= d->count) return out;
    const LineRecord& r = d->record(line);
    const bool wide = r.runCountAndWide & kWideFlag;
    const size_t runCount = r.runCountAndWide & ~kFlags;
    if (runCount == 0) return out;
    size_t textBytes = size_t(r.length) * (wide ? sizeof(char16_t) : 1);
    const char* runsAt = d->chunks[r.chunk].get() + alignUp(r.offset + textBytes, 4);
    out.resize(runCount);
    std::memcpy(out.data(), runsAt, runCount * sizeof(TextRun));
    return out;
}

int64_t LineStore::storageBytes() const {
    return d->bytesHeld + int64_t(d->chunks.capacity() * sizeof(d->chunks[0]) +
                                  d->recordBlocks.capacity() * sizeof(d->recordBlocks[0]));
}

}  // namespace quib
