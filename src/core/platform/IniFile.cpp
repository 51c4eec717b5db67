#include "core/platform/IniFile.h"

#include "core/platform/Cp949.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <climits>
#include <optional>

namespace quib {

namespace {

struct Line {
    std::string text;  // without its line break
    std::string eol;   // "\r\n", "\n" or "" for a last line without one
};

struct Contents {
    std::vector<Line> lines;
    bool unreadable = false;  // the file exists but could not be read
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// "[name]": everything between the first "[" and the last "]", so that names holding "]" or "="
// come back whole.
std::optional<std::string_view> sectionNameOf(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    size_t close = line.rfind(']');
    if (close == std::string_view::npos || close == 0) return std::nullopt;
    return line.substr(1, close - 1);
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
    size_t valueOffset;  // where the text after "=" starts in the line
};

std::optional<KeyValue> keyValueOf(std::string_view line) {
    std::string_view body = trim(line);
    if (body.empty() || body.front() == ';') return std::nullopt;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyValue{trim(line.substr(0, eq)), trim(line.substr(eq + 1)), eq + 1};
}

Contents load(const QString& path) {
    Contents contents;
    QFile file(path);
    if (!file.exists()) return contents;
    if (!file.open(QIODevice::ReadOnly)) {
        contents.unreadable = true;
        return contents;
    }
    QByteArray all = file.readAll();
    std::string_view rest(all.constData(), size_t(all.size()));
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string_view text = nl == std::string_view::npos ? rest : rest.substr(0, nl);
        std::string_view eol = nl == std::string_view::npos ? "" : "\n";
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
            eol = nl == std::string_view::npos ? "\r" : "\r\n";
        }
        contents.lines.push_back(Line{std::string(text), std::string(eol)});
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
    return contents;
}

// Why a save failed, in the user's words.  The file error tells a full disk; the rest is
// found by looking at the folder and the file, which says more than the error text.
std::string whySaveFailed(const QString& path, QFileDevice::FileError error,
                          const QString& errorText) {
    if (error == QFileDevice::ResourceError) return cp949::fromUtf8("디스크 공간이 부족합니다.");
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) return cp949::fromUtf8("파일이 들어갈 폴더가 없습니다.");
    if (!folder.isWritable()) return cp949::fromUtf8("폴더에 쓰기 권한이 없습니다.");
    if (file.exists() && !file.isWritable()) return cp949::fromUtf8("읽기 전용 파일입니다.");
    return cp949::fromUtf8("파일을 쓸 수 없습니다. (") + cp949::fromUnicode(errorText) + ")";
}

// Empty when saved, else why not.
std::string save(const QString& path, const std::vector<Line>& lines) {
    std::string bytes;
    for (const Line& line : lines) bytes += line.text + line.eol;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return whySaveFailed(path, file.error(), file.errorString());
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit()) {
        const QFileDevice::FileError error = file.error();
        const QString text = file.errorString();
        file.cancelWriting();
        return whySaveFailed(path, error, text);
    }
    return {};
}

std::string unreadableReason() {
    // Rewriting a file we could not read would throw its contents away.
    return cp949::fromUtf8("파일을 읽을 수 없어서 덮어쓰지 않았습니다.");
}

// New lines follow the file's own line breaks; a new file gets the Windows ones.
std::string lineBreakOf(const std::vector<Line>& lines) {
    for (const Line& line : lines)
        if (!line.eol.empty() && line.eol.back() == '\n') return line.eol;
    return "\r\n";
}

// A value is one line: each line break (CR LF, CR or LF) becomes one space.
std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

struct SectionSpan {
    size_t header;
    size_t end;  // one past the last line of the section
};

size_t nextHeader(const std::vector<Line>& lines, size_t from) {
    for (size_t i = from; i < lines.size(); ++i)
        if (sectionNameOf(lines[i].text)) return i;
    return lines.size();
}

std::optional<SectionSpan> findSection(const std::vector<Line>& lines, std::string_view name,
                                       size_t from = 0) {
    for (size_t i = nextHeader(lines, from); i < lines.size(); i = nextHeader(lines, i + 1))
        if (cp949::equalsIgnoringCase(*sectionNameOf(lines[i].text), name))
            return SectionSpan{i, nextHeader(lines, i + 1)};
    return std::nullopt;
}

std::optional<size_t> findKey(const std::vector<Line>& lines, SectionSpan span,
                              std::string_view key) {
    for (size_t i = span.header + 1; i < span.end; ++i) {
        auto kv = keyValueOf(lines[i].text);
        if (kv && cp949::equalsIgnoringCase(kv->key, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> lookup(const QString& path, std::string_view section,
                                  std::string_view key) {
    Contents contents = load(path);
    auto span = findSection(contents.lines, oneLine(section));
    if (!span) return std::nullopt;
    auto at = findKey(contents.lines, *span, oneLine(key));
    if (!at) return std::nullopt;
    return std::string(keyValueOf(contents.lines[*at].text)->value);
}

// Optional sign and decimal digits at the start; what follows the digits is ignored, as the
// Windows profile reader does.  Nothing when there are no digits or the number does not fit.
std::optional<int> leadingNumber(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return int(value);
}

}  // namespace

IniFile::IniFile(QString path, IniWriteWatcher* watcher)
    : path_(std::move(path)), watcher_(watcher) {}

bool IniFile::failed(std::string reason) {
    writeFailure_ = std::move(reason);
    if (writeFailure_.empty()) return true;
    if (watcher_) watcher_->iniWriteFailed(path_, writeFailure_);
    return false;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    auto value = lookup(path_, section, key);
    return value ? *value : std::string(fallback);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) const {
    auto value = lookup(path_, section, key);
    if (!value) return fallback;
    return leadingNumber(*value).value_or(fallback);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
    auto value = lookup(path_, section, key);
    if (!value) return fallback;
    auto number = leadingNumber(*value);
    return number ? *number != 0 : fallback;
}

namespace {

// Whether a line written after this one starts a line of its own when the file is read again:
// the last line may end without a line break, or with a lone CR that the reader does not take
// for one.
bool endsItsLine(const Line& line) {
    return !line.eol.empty() && line.eol.back() == '\n';
}

// Puts the value into the lines: in place, at the end of its section, or in a new section at
// the end of the file.
void store(std::vector<Line>& lines, std::string_view section, std::string_view key,
           std::string_view value) {
    const std::string name = oneLine(section);
    const std::string keyName = oneLine(key);
    const std::string text = oneLine(value);
    const std::string eol = lineBreakOf(lines);

    auto span = findSection(lines, name);
    if (!span) {
        if (!lines.empty() && !endsItsLine(lines.back())) lines.back().eol = eol;
        lines.push_back(Line{"[" + name + "]", eol});
        lines.push_back(Line{keyName + "=" + text, eol});
        return;
    }
    if (auto at = findKey(lines, *span, keyName)) {
        Line& line = lines[*at];
        line.text = line.text.substr(0, keyValueOf(line.text)->valueOffset) + text;
        return;
    }
    // After the last non-blank line of the section, so the blank line that separates it from
    // the next one stays a separator.
    size_t insertAt = span->header + 1;
    for (size_t i = span->header + 1; i < span->end; ++i)
        if (!trim(lines[i].text).empty()) insertAt = i + 1;
    if (!endsItsLine(lines[insertAt - 1])) lines[insertAt - 1].eol = eol;
    lines.insert(lines.begin() + std::ptrdiff_t(insertAt), Line{keyName + "=" + text, eol});
}

bool sameLines(const std::vector<Line>& a, const std::vector<Line>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Line& x, const Line& y) {
        return x.text == y.text && x.eol == y.eol;
    });
}

}  // namespace

std::vector<IniFile::Entry> IniFile::readSection(std::string_view section) const {
    Contents contents = load(path_);
    std::vector<Entry> entries;
    auto span = findSection(contents.lines, oneLine(section));
    if (!span) return entries;
    for (size_t i = span->header + 1; i < span->end; ++i)
        if (auto kv = keyValueOf(contents.lines[i].text))
            entries.push_back(Entry{std::string(kv->key), std::string(kv->value)});
    return entries;
}

namespace {
const std::string* valueIn(const std::vector<IniFile::Entry>& entries, std::string_view key) {
    const std::string name = oneLine(key);
    for (const IniFile::Entry& entry : entries)
        if (cp949::equalsIgnoringCase(entry.key, name)) return &entry.value;
    return nullptr;
}
}  // namespace

std::string IniFile::stringIn(const std::vector<Entry>& entries, std::string_view key,
                              std::string_view fallback) {
    const std::string* value = valueIn(entries, key);
    return value ? *value : std::string(fallback);
}

int IniFile::integerIn(const std::vector<Entry>& entries, std::string_view key, int fallback) {
    const std::string* value = valueIn(entries, key);
    if (!value) return fallback;
    return leadingNumber(*value).value_or(fallback);
}

bool IniFile::boolIn(const std::vector<Entry>& entries, std::string_view key, bool fallback) {
    const std::string* value = valueIn(entries, key);
    if (!value) return fallback;
    auto number = leadingNumber(*value);
    return number ? *number != 0 : fallback;
}

bool IniFile::writeStrings(const std::vector<Setting>& settings) {
    Contents contents = load(path_);
    if (contents.unreadable) return failed(unreadableReason());
    std::vector<Line> lines = contents.lines;
    for (const Setting& setting : settings)
        store(lines, setting.section, setting.key, setting.value);
    if (sameLines(lines, contents.lines)) return failed({});
    return failed(save(path_, lines));
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    Contents contents = load(path_);
    if (contents.unreadable) return failed(unreadableReason());
    store(contents.lines, section, key, value);
    return failed(save(path_, contents.lines));
}

bool IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    return writeString(section, key, value ? "1" : "0");
}

std::vector<std::string> IniFile::sections() const {
    Contents contents = load(path_);
    std::vector<std::string> names;
    for (const Line& line : contents.lines)
        if (auto name = sectionNameOf(line.text)) names.emplace_back(*name);
    return names;
}

bool IniFile::eraseSection(std::string_view section) {
    Contents contents = load(path_);
    if (contents.unreadable) return failed(unreadableReason());
    std::vector<Line>& lines = contents.lines;
    const std::string name = oneLine(section);
    bool erased = false;
    while (auto span = findSection(lines, name)) {
        lines.erase(lines.begin() + std::ptrdiff_t(span->header),
                    lines.begin() + std::ptrdiff_t(span->end));
        erased = true;
    }
    if (!erased) return failed({});
    return failed(save(path_, lines));
}

}  // namespace quib
