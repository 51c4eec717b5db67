#pragma once
// The chat log: every line shown in a channel or private window, appended to a text file per
// window and per day, "<window>-YYYY-MM-DD.log" in the log folder.  Each line is
// "[HH:MM:SS] " and the text as shown (attribute codes removed), ending in LF: CP949, or
// UTF-8 for the windows of a server that talks UTF-8.
//
// A window's file stays open while it logs; lines collect in a buffer written out within
// kFlushMs, when it grows past kBufferBytes, and when the window or the log closes, so a
// flood of lines costs a few writes.  A file that cannot be opened or written is reported
// once in the status log and that window logs no more (until logging is switched on again).
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

class LineStore;

class ChatLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kFlushMs = 500;
    static constexpr size_t kBufferBytes = 64 * 1024;

    // Milliseconds since the epoch; the timestamps and the day are local time.
    using Clock = std::function<int64_t()>;
    // statusNote: a display line for the status log (CP949, with its CR LF).
    ChatLog(QString folder, std::function<void(std::string_view)> statusNote, Clock clock = {},
            QObject* parent = nullptr);
    ~ChatLog() override;  // every buffer written, every file closed

    // Off: every buffer written and every file closed; on again: failed windows try again.
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    // The store's display lines go to the window's file from now on (replacing what the store
    // recorded into before).  The store may outlive the log: it then records nothing.
    // `utf8`: the window belongs to a UTF-8 server; its file is written in UTF-8.
    void attach(LineStore& store, const std::string& windowName, bool utf8 = false);
    // Writes every buffer now.
    void flush();
    // When the lines recorded from now on happened, if not now: a server-time tag gives a
    // replayed line its own time.  Nothing: the clock's time again.
    void setLineTime(std::optional<int64_t> msSinceEpoch) { lineTime_ = msSinceEpoch; }

    const QString& folder() const { return folder_; }
    // The window's file name for a day (without the folder).  CP949 decoded, so names read
    // in a file manager; '/', NUL and control characters become '_', as does a leading '.'
    // (no hidden files, no "..").
    static QString fileName(std::string_view windowName, int year, int month, int day);

private:
    class Window;
    friend class Window;
    void forget(Window* window);
    void scheduleFlush();
    void reportFailure(const std::string& windowName, const QString& path, const QString& why);

    QString folder_;
    std::function<void(std::string_view)> statusNote_;
    Clock clock_;
    std::optional<int64_t> lineTime_;
    bool enabled_ = false;
    std::vector<Window*> windows_;
    QTimer flushTimer_;
};

}  // namespace quib
