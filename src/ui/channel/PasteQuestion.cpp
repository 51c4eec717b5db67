/*
 * Counts what a paste turns into and asks the user before it goes out. linesOf drops the empty
 * lines, wireLines counts the protocol lines each remaining line becomes once split into pieces,
 * seconds turns that count into the wait the pacing adds, and text builds the question that ask
 * hands to the prompter.
 */
#include "ui/channel/PasteQuestion.h"

#include <QWidget>
#include <algorithm>

#include "core/platform/Cp949.h"
#include "core/platform/Prompter.h"
#include "core/session/SendPacer.h"
#include "core/platform/Utf8.h"

namespace quib {

QStringList PasteQuestion::linesOf(const QString& pasted) {
    QStringList lines = pasted.split(u'\n');
    // A trailing newline or a blank line gives an empty entry; e.g. "a\n\nb\n" becomes ["a", "b"].
    lines.removeIf([](const QString& line) { return line.isEmpty(); });
    return lines;
}

int PasteQuestion::wireLines(const QStringList& lines, bool utf8, size_t pieceBytes) {
    int count = 0;
    // A piece size of 0 is taken as 1, so the division below never divides by zero.
    const size_t piece = std::max<size_t>(pieceBytes, 1);
    for (const QString& line : lines) {
        const size_t bytes = typedForServer(line, utf8).size();
        // Rounds up, and counts at least one line; e.g. 250 bytes in pieces of 100 make 3 wire
        // lines.
        count += int(std::max<size_t>(1, (bytes + piece - 1) / piece));
    }
    return count;
}

int PasteQuestion::seconds(int wireLines, std::chrono::milliseconds interval) {
    // Lines within the burst go out at once; each later one waits an interval, and the total is
    // rounded up to whole seconds. E.g. 7 paced lines at 1500 ms make 10500 ms, so 11 seconds.
    const int paced = std::max(0, wireLines - SendPacer::kDefaultBurst);
    return int((paced * interval.count() + 999) / 1000);
}

std::string PasteQuestion::text(int lines, int wireLines, int seconds) {
    std::string text = "붙여넣은 글 " + std::to_string(lines) + "줄을 보낼까요?";
    // The note on splitting appears only when pieces added lines.
    if (wireLines != lines)
        text += "\n(긴 줄을 나누어 서버에는 " + std::to_string(wireLines) + "줄로 나갑니다.)";
    if (seconds > 0)
        text += "\n서버가 끊지 않도록 천천히 보내므로 약 " + std::to_string(seconds) + "초 걸립니다.";
    return cp949::fromUtf8(text);
}

bool PasteQuestion::ask(Prompter& prompter, QWidget* owner, const QStringList& lines, bool utf8,
                        size_t pieceBytes, std::chrono::milliseconds interval) {
    const int wire = wireLines(lines, utf8, pieceBytes);
    // Only an Ok answer sends; any other answer returns false.
    return prompter.message(owner,
                            text(int(lines.size()), wire, seconds(wire, interval)),
                            cp949::fromUtf8("붙여넣기"), Buttons::SendCancel) == Answer::Ok;
}

}  // namespace quib
