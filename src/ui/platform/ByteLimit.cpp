/*
 * Keeps a line edit's text within a byte limit in the server's encoding by trimming it after each
 * user edit; the limit and the server's UTF-8 setting are read anew at every edit.
 */
#include "ui/platform/ByteLimit.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include "core/irc/IrcServer.h"
#include "core/platform/Utf8.h"

namespace quib {

void limitToServerBytes(QLineEdit* edit, const IrcServer& server,
                        std::function<std::optional<int>()> limit) {
    QObject::connect(
        edit, &QLineEdit::textEdited, edit,
        [edit, &server, limit = std::move(limit)](const QString& text) {
            const std::optional<int> bytes = limit();
            if (!bytes) return;
            const bool utf8 = server.utf8();
            if (typedForServer(text, utf8).size() <= size_t(*bytes)) return;
            // The longest start of the text that fits, whole characters only.
            qsizetype keep = text.size();
            while (keep > 0 &&
                   typedForServer(QStringView(text).left(keep), utf8).size() > size_t(*bytes))
                --keep;
            // A high surrogate left without its low half is dropped too.
            if (keep > 0 && text[keep - 1].isHighSurrogate()) --keep;
            const int cursor = edit->cursorPosition();
            const bool modified = edit->isModified();
            // Blocks the edit's signals so the trim emits no textChanged of its own; the modified
            // flag and the cursor, which setText resets, are restored, with the cursor clamped to
            // the new end.
            const QSignalBlocker quiet(edit);
            edit->setText(text.left(keep));
            edit->setModified(modified);
            edit->setCursorPosition(std::min<int>(cursor, int(keep)));
        });
}

}  // namespace quib
