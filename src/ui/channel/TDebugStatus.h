#pragma once
// "프로그램 개-_-발용 창": the raw log of everything the server sends, with a command line for
// raw protocol commands.  One per program; closing it only hides it.
#include <QWidget>

class QLineEdit;

namespace quib {

class LineStore;
class IrcServer;
class OutputView;

class TDebugStatus : public QWidget {
    Q_OBJECT
public:
    // Typed text beyond this many bytes is dropped: the description's limit, what fits the
    // 8192-byte send line with the slash gone and CR LF and NUL added.
    static constexpr size_t kMaxCommandBytes = 8188;

    TDebugStatus(LineStore& log, IrcServer& server, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CommandLineEnter();

    LineStore& log_;
    IrcServer& server_;
    OutputView* RichEdit1 = nullptr;
    QLineEdit* CommandLine = nullptr;
};

}  // namespace quib
