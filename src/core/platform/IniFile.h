#pragma once
// The Windows profile (INI) format on bytes.  Section and key names match without regard to
// ASCII case; a new section goes to the end of the file, a new key to the end of its section,
// an existing value is replaced in place.  Every call opens the file, works and closes it;
// writes go through a temporary file and a rename.  A missing or unreadable file reads as empty.
// Values are single lines: a line break inside a value is stored as a space.
// A write that fails returns false, leaves its reason in writeFailure() and tells the watcher
// the file was opened with, so that a lost setting never goes unnoticed.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

class IniWriteWatcher {
public:
    virtual ~IniWriteWatcher() = default;
    // reason: why, in Korean, CP949.
    virtual void iniWriteFailed(const QString& path, const std::string& reason) = 0;
};

class IniFile {
public:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Setting {
        std::string section;
        std::string key;
        std::string value;
    };

    explicit IniFile(QString path, IniWriteWatcher* watcher = nullptr);
    const QString& path() const { return path_; }
    // Why the last write failed (Korean, CP949); empty after a write that succeeded.
    const std::string& writeFailure() const { return writeFailure_; }

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // Decimal with optional sign; the fallback when absent or not a number.
    int readInteger(std::string_view section, std::string_view key, int fallback) const;
    // Non-zero integer is true; the fallback when absent or not a number.
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    // The keys and values of the section as stored (its first occurrence), with one read of
    // the file.  The ...In functions read a key from them as the read... functions do from the
    // file: the first key that matches without regard to ASCII case.
    std::vector<Entry> readSection(std::string_view section) const;
    static std::string stringIn(const std::vector<Entry>& entries, std::string_view key,
                                std::string_view fallback);
    static int integerIn(const std::vector<Entry>& entries, std::string_view key, int fallback);
    static bool boolIn(const std::vector<Entry>& entries, std::string_view key, bool fallback);

    // Return false when the file could not be written.
    // Every setting with one read and at most one write of the file: none when each value is
    // stored already.
    bool writeStrings(const std::vector<Setting>& settings);
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view key, int value);
    bool writeBool(std::string_view section, std::string_view key, bool value);

    std::vector<std::string> sections() const;  // in file order
    bool eraseSection(std::string_view section);

private:
    bool failed(std::string reason);

    QString path_;
    IniWriteWatcher* watcher_ = nullptr;
    std::string writeFailure_;
};

}  // namespace quib
