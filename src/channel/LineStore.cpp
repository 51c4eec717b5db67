// Interim store: one QString per line.  Replaced by the compact store.
#include "channel/LineStore.h"

#include <QTimer>

#include "platform/Cp949.h"

namespace quib {

// Holds each line decoded from CP949 as one QString, and whether a linesAppended emission is
// already queued.
struct LineStore::Impl {
    std::vector<QString> lines;
    bool signalPending = false;
};

LineStore::LineStore(QObject* parent) : QObject(parent), d(new Impl) {}
LineStore::~LineStore() { delete d; }

// Strips one trailing LF, then one CR, so "a\r\n" and "a\r" both become "a".
static std::string_view withoutLineEnd(std::string_view s) {
    if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    return s;
}

void LineStore::appendRaw(std::string_view bytes) {
    d->lines.push_back(cp949::toUnicode(withoutLineEnd(bytes)));
    // However many lines arrive before the event loop runs, one queued linesAppended covers them
    // all; the flag clears before emitting so later appends queue another.
    if (!d->signalPending) {
        d->signalPending = true;
        QTimer::singleShot(0, this, [this] {
            d->signalPending = false;
            emit linesAppended();
        });
    }
}

void LineStore::appendDisplayLine(std::string_view line) {
    std::string visible;
    std::vector<StyleRun> runs;
    walkAttributes(withoutLineEnd(line), visible, runs);
    appendRaw(visible);
}

int64_t LineStore::lineCount() const { return int64_t(d->lines.size()); }
// at() throws std::out_of_range for an index outside 0 to lineCount()-1.
QString LineStore::text(int64_t line) const { return d->lines.at(size_t(line)); }
std::vector<TextRun> LineStore::runs(int64_t) const { return {}; }
int64_t LineStore::storageBytes() const {
    int64_t total = 0;
    // Two bytes per UTF-16 code unit: ten units count 20.
    for (const auto& l : d->lines) total += l.size() * 2;
    return total;
}

}  // namespace quib
