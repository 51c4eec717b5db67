#pragma once
// A paste too large to type: before it goes out the user hears how many lines it is and about
// how long the server's pace makes it take, and says "보내기" or "취소".
#include <QStringList>
#include <chrono>
#include <string>

class QWidget;

namespace quib {

class Prompter;

class PasteQuestion {
public:
    // The lines of the paste that carry text ('\n' separated, as the command line hands them).
    static QStringList linesOf(const QString& pasted);
    // Protocol lines the paste becomes (a long line goes out in pieces of `pieceBytes`), and
    // the seconds the pace keeps the last of them back: five at once, then one per interval.
    static int wireLines(const QStringList& lines, bool utf8, size_t pieceBytes);
    static int seconds(int wireLines, std::chrono::milliseconds interval);
    // The question (CP949).
    static std::string text(int lines, int wireLines, int seconds);
    static bool ask(Prompter& prompter, QWidget* owner, const QStringList& lines, bool utf8,
                    size_t pieceBytes, std::chrono::milliseconds interval);
};

}  // namespace quib
