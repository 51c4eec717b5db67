// The INI reader and writer on any file: whatever the file held, a value written under a
// storable section and key reads back as written, the other sections stay where they were, and
// several values written at once read back as one by one would.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "core/platform/IniFile.h"

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The input is: file bytes, then after the last 0xFF byte "section\x01key\x01value".
struct Parts {
    std::string file, section, key, value;
};

Parts split(std::string_view input) {
    Parts parts;
    const size_t mark = input.rfind('\xFF');
    std::string_view tail = input;
    if (mark != std::string_view::npos) {
        parts.file = input.substr(0, mark);
        tail = input.substr(mark + 1);
    }
    auto take = [&tail] {
        const size_t end = tail.find('\x01');
        std::string word(tail.substr(0, end));
        tail = end == std::string_view::npos ? std::string_view() : tail.substr(end + 1);
        return word;
    };
    parts.section = take();
    parts.key = take();
    parts.value = std::string(tail);
    return parts;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// What a file line can hold as a name or value: one line, no blanks at its ends.
std::string storable(std::string text, const char* forbidden) {
    std::string out;
    for (char c : text)
        if (c != '\n' && c != '\r' && c != '\0' &&
            std::string_view(forbidden).find(c) == std::string_view::npos)
            out.push_back(c);
    while (!out.empty() && isBlank(out.front())) out.erase(0, 1);
    while (!out.empty() && isBlank(out.back())) out.pop_back();
    return out;
}

void writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes.data(), qint64(bytes.size()));
}

std::string readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quib;
    Parts parts = split(std::string_view(reinterpret_cast<const char*>(data), size));
    // A section name cannot hold "]" and a key cannot hold "="; a key that starts like a
    // comment or a section header would be one.
    const std::string section = storable(parts.section, "[]");
    std::string key = storable(parts.key, "=[;");
    const std::string value = storable(parts.value, "");
    if (section.empty()) return 0;

    const QString path = folder().path() + "/fuzz.ini";
    writeFile(path, parts.file);
    IniFile ini(path);
    const std::vector<std::string> sectionsBefore = ini.sections();

    FUZZ_CHECK(ini.writeString(section, key, value));
    FUZZ_CHECK(ini.readString(section, key, "\x01<none>") == value);
    FUZZ_CHECK(IniFile::stringIn(ini.readSection(section), key, "\x01<none>") == value);
    // Sections are never lost or reordered; a new one goes to the end.
    std::vector<std::string> sectionsAfter = ini.sections();
    FUZZ_CHECK(sectionsAfter.size() >= sectionsBefore.size());
    for (size_t i = 0; i < sectionsBefore.size(); ++i)
        FUZZ_CHECK(sectionsAfter[i] == sectionsBefore[i]);

    // Two values at once, as the two single writes would leave the file.
    const std::string oneByOne = [&] {
        writeFile(path, parts.file);
        ini.writeString(section, key, value);
        ini.writeString("Other", key, section);
        return readFile(path);
    }();
    writeFile(path, parts.file);
    FUZZ_CHECK(ini.writeStrings({{section, key, value}, {"Other", key, section}}));
    FUZZ_CHECK(readFile(path) == oneByOne);
    return 0;
}
