#pragma once
// What the find bar of a pane looks for: ASCII letters match without regard to case, every other
// character (Hangul included) exactly.  Matches run left to right and do not overlap.  The same
// rule is applied to a line's stored bytes (CP949 or UTF-8, as the line is shown) when a whole
// pane is searched, and to the shown text when the lines in view are marked; a match never
// begins on the second byte of a double-byte character.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

class TextFinder {
public:
    struct Span {
        int start;  // UTF-16 offset into the shown text
        int length;
        bool operator==(const Span&) const = default;
    };

    TextFinder() = default;
    explicit TextFinder(const QString& needle);

    bool empty() const { return needle_.isEmpty(); }
    const QString& needle() const { return needle_; }

    // Matches in a line's shown bytes: `utf8` says whether the line is shown as UTF-8.
    int countInBytes(std::string_view shown, bool utf8) const;
    // Matches in a line's shown text.
    std::vector<Span> matchesIn(QStringView text) const;

private:
    QString needle_;     // as typed, ASCII letters lowered
    std::string cp949_;  // empty when a character of the needle has no CP949 form
    std::string utf8_;
};

}  // namespace quib
