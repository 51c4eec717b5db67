#pragma once
// "프로그램 개-_-발용 창": the raw log of everything the server sends, with a command line for
// raw protocol commands.  One per program; closing it only hides it.
#include <QWidget>

#include "core/channel/CommandLineWindow.h"
#include "core/channel/InputHistory.h"

class QLineEdit;

namespace quib {

class LineStore;
class PrivateWindowList;
class IrcServer;
class OutputView;

class TDebugStatus : public QWidget, public CommandLineWindow {
    Q_OBJECT
public:
    // Typed text beyond this many bytes is dropped: what fits the
    // 8192-byte send line with the slash gone and CR LF and NUL added.
    static constexpr size_t kMaxCommandBytes = 8188;

    TDebugStatus(LineStore& log, IrcServer& server, QWidget* parent = nullptr);

    // Where "/query" opens a window and "/msg" echoes; none until set.
    void setPrivateWindows(PrivateWindowList* windows) { privateWindows_ = windows; }

    // ---- CommandLineWindow: "/" lines typed here ----
    std::string messageTarget() const override { return {}; }
    void showLine(std::string_view displayLine) override;
    void clearOutput() override;
    void openQuery(const std::string& nick) override;
    bool showInQuery(const std::string& nick, std::string_view displayLine) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CommandLineEnter();

    LineStore& log_;
    IrcServer& server_;
    OutputView* RichEdit1 = nullptr;
    QLineEdit* CommandLine = nullptr;
    InputHistory history_;  // Up and Down
    PrivateWindowList* privateWindows_ = nullptr;
};

}  // namespace quib
