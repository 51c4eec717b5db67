/*
 * Writes each logged window's shown lines to a file per window and local day in the log folder.
 * Each Window is a LineRecorder that attach hands to a LineStore, while ChatLog keeps only plain
 * pointers in windows_. A Window removes itself from that list when destroyed, and a ChatLog
 * destroyed first detaches every Window so it records nothing more. record stamps a line and
 * appends it to the Window's buffer, which is written out at once when it reaches kBufferBytes;
 * otherwise the shared single-shot timer's flush writes every buffer. A failed open or write stops
 * only that Window, reports once through the status note, and is retried after close clears the
 * failure.
 */
#include "core/channel/ChatLog.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/channel/DisplayEncoding.h"
#include "core/channel/LineRecorder.h"
#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"

namespace quib {

namespace {
// Channel names may be long; the name keeps room for the date within the 255 bytes a file
// name may have (three UTF-8 bytes a character).
constexpr qsizetype kMaxNameCharacters = 70;
}  // namespace

class ChatLog::Window : public LineRecorder {
public:
    Window(ChatLog& log, std::string name, bool utf8)
        : log_(&log), name_(std::move(name)), utf8_(utf8) {}
    // Only a Window still tied to a live log writes out and unlinks itself; after detach log_ is
    // null and the destructor does nothing.
    ~Window() override {
        if (log_) {
            writeOut();
            log_->forget(this);
        }
    }

    // failed_ stays set until close(), which setEnabled(false) calls for every window, so
    // switching logging off and on again gives a failed window another try.
    bool listening() const override { return log_ && log_->enabled_ && !failed_; }

    void record(std::string_view shownText) override {
        if (!listening()) return;
        // A time set by setLineTime wins over the clock; when that day's file cannot be had, the
        // line is dropped.
        if (!stampFor(log_->lineTime_ ? *log_->lineTime_ : log_->clock_())) return;
        // sizeof stamp_ - 1 leaves out the terminating NUL, so only the eleven characters of the
        // stamp go in.
        buffer_.append(stamp_, sizeof stamp_ - 1);
        // start marks where this line's text begins, so the newline replacement below leaves the
        // stamp and earlier buffered lines alone.
        const size_t start = buffer_.size();
        // A UTF-8 server's log is all UTF-8: a line someone sent in CP949 is written as it
        // was shown.
        if (utf8_ && !shownText.empty() && !DisplayEncoding::showAsUtf8(shownText) &&
            std::any_of(shownText.begin(), shownText.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            buffer_.append(cp949::toUnicode(shownText).toUtf8().toStdString());
        else
            buffer_.append(shownText);
        // One line in the file per shown line, whatever the text held.
        std::replace_if(
            buffer_.begin() + std::ptrdiff_t(start), buffer_.end(),
            [](char c) { return c == '\n' || c == '\r'; }, ' ');
        buffer_.push_back('\n');
        if (buffer_.size() >= kBufferBytes)
            writeOut();
        else
            log_->scheduleFlush();
    }

    // The buffer is cleared even when the write fails, so no line is written twice; a failed write
    // or flush then stops this window through fail.
    void writeOut() {
        if (buffer_.empty() || !file_.isOpen()) return;
        const qint64 written = file_.write(buffer_.data(), qint64(buffer_.size()));
        buffer_.clear();
        if (written < 0 || !file_.flush()) fail(file_.errorString());
    }

    void close() {
        writeOut();
        file_.close();
        // Resetting day_ and second_ makes the next record reformat the stamp and reopen the file.
        day_ = QDate();
        second_ = -1;
        failed_ = false;
    }

    // The log is going: write what is left and record nothing more.
    void detach() {
        close();
        log_ = nullptr;
    }

private:
    // Brings the time stamp and the file up to `now`; false when the file cannot be had.
    bool stampFor(int64_t now) {
        // Rounds toward minus infinity, so times before the epoch still fall into whole seconds:
        // 1500 gives 1 and -500 gives -1.
        const int64_t second = now >= 0 ? now / 1000 : (now - 999) / 1000;
        if (second == second_) return true;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(now);
        const QTime time = local.time();
        std::snprintf(stamp_, sizeof stamp_, "[%02d:%02d:%02d] ", time.hour(), time.minute(),
                      time.second());
        // The file changes only with the local date, and second_ advances only once the file is
        // had, so a failed open leaves the old second in place.
        if (local.date() != day_ && !openFor(local.date())) return false;
        second_ = second;
        return true;
    }

    bool openFor(QDate day) {
        // Lines buffered before the date changed are written to the old day's file before it is
        // closed.
        writeOut();
        file_.close();
        day_ = day;
        const QString path =
            QDir(log_->folder_).filePath(fileName(name_, day.year(), day.month(), day.day()));
        if (!QDir().mkpath(log_->folder_)) {
            fail(QString::fromUtf8("폴더를 만들 수 없습니다."), path);
            return false;
        }
        file_.setFileName(path);
        // Append keeps a day's earlier lines when its file is opened again; Unbuffered leaves all
        // buffering to buffer_.
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            fail(file_.errorString());
            return false;
        }
        return true;
    }

    void fail(const QString& why, QString path = {}) {
        if (path.isEmpty()) path = file_.fileName();
        failed_ = true;
        // Unwritten lines are dropped, and failed_ keeps listening false, so each failure is
        // reported only once.
        buffer_.clear();
        file_.close();
        log_->reportFailure(name_, path, why);
    }

    ChatLog* log_;
    std::string name_;
    bool utf8_;
    QFile file_;
    QDate day_;
    int64_t second_ = -1;
    char stamp_[sizeof "[00:00:00] "] = {};
    std::string buffer_;
    bool failed_ = false;
};

ChatLog::ChatLog(QString folder, std::function<void(std::string_view)> statusNote, Clock clock,
                 QObject* parent)
    : QObject(parent),
      folder_(std::move(folder)),
      statusNote_(std::move(statusNote)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })) {
    // Single-shot and started only when idle, so a steady flow of lines cannot push the write past
    // kFlushMs.
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(kFlushMs);
    connect(&flushTimer_, &QTimer::timeout, this, &ChatLog::flush);
}

ChatLog::~ChatLog() {
    for (Window* window : windows_) window->detach();
}

void ChatLog::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (!on) {
        flushTimer_.stop();
        for (Window* window : windows_) window->close();
    }
}

void ChatLog::attach(LineStore& store, const std::string& windowName, bool utf8) {
    auto window = std::make_unique<Window>(*this, windowName, utf8);
    windows_.push_back(window.get());
    store.setRecorder(std::move(window));
}

void ChatLog::flush() {
    flushTimer_.stop();
    for (Window* window : windows_) window->writeOut();
}

void ChatLog::forget(Window* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

void ChatLog::scheduleFlush() {
    if (!flushTimer_.isActive()) flushTimer_.start();
}

void ChatLog::reportFailure(const std::string& windowName, const QString& path,
                            const QString& why) {
    if (!statusNote_) return;
    statusNote_("\0034*** " + windowName +
                cp949::fromUtf8(" 창의 대화를 기록하지 못해 기록을 멈춥니다: ") +
                cp949::fromUnicode(QDir::toNativeSeparators(path)) + " (" +
                cp949::fromUnicode(why) + ")\r\n");
}

QString ChatLog::fileName(std::string_view windowName, int year, int month, int day) {
    // The name is cut before characters are replaced, so the part before the date never exceeds
    // kMaxNameCharacters characters.
    QString name = DisplayEncoding::toUnicode(windowName).left(kMaxNameCharacters);
    for (QChar& c : name)
        if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7F) c = u'_';
    if (name.isEmpty()) name = QStringLiteral("_");
    // Only the first character changes: ".." becomes "_." and ".x" becomes "_x".
    if (name.front() == u'.') name.front() = u'_';
    return name + QString::asprintf("-%04d-%02d-%02d.log", year, month, day);
}

}  // namespace quib
