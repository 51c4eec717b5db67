#include "core/setup/ServerList.h"

#include "core/platform/Cp949.h"

#include <algorithm>
#include <cstdint>

#include "core/platform/IniFile.h"
#include "core/platform/Number.h"

namespace quib {

namespace {

constexpr std::string_view kAddr = "ADDR";
constexpr std::string_view kPort = "PORT";
constexpr std::string_view kPass = "PASS";
constexpr std::string_view kDesc = "DESC";
constexpr std::string_view kTls = "TLS";
constexpr std::string_view kCert = "CERT";
constexpr std::string_view kEncoding = "ENCODING";
constexpr std::string_view kUtf8 = "UTF-8";
constexpr std::string_view kCp949 = "CP949";
constexpr std::string_view kSectionPrefix = "SERVER";

// ASCII letters in small letters; the second byte of a two-byte character may look like a
// letter (똠 is 8C 63) and stays as it is.
std::string foldedName(std::string_view name) {
    std::string folded(name);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        unsigned char c = (unsigned char)folded[i];
        if (c >= 0x81 && c <= 0xFE && i + 1 < folded.size())
            ++i;
        else if (c >= 'A' && c <= 'Z')
            folded[i] = char(c + ('a' - 'A'));
    }
    return folded;
}

// Candidates are counted up from the last section's number: keep it far below the point where
// adding a few could overflow.
constexpr int64_t kSectionNumberCeiling = 1'000'000'000'000'000'000LL;

}  // namespace

ServerList::ServerList(QString serversIniPath, IniWriteWatcher* watcher)
    : path_(std::move(serversIniPath)), watcher_(watcher) {}

std::vector<std::string> ServerList::sectionsInFileOrder() const {
    std::vector<std::string> unique;
    for (std::string& name : IniFile(path_).sections()) {
        bool seen = std::any_of(unique.begin(), unique.end(),
                                [&](const std::string& u) { return equalNoCase(u, name); });
        if (!seen) unique.push_back(std::move(name));
    }
    return unique;
}

std::vector<std::string> ServerList::sectionsByName() const {
    return sortedByName(sectionsInFileOrder());
}

std::string ServerList::address(std::string_view section) const {
    return IniFile(path_).readString(section, kAddr, "");
}

ServerList::Server ServerList::read(std::string_view section) const {
    IniFile ini(path_);
    Server server;
    server.section = std::string(section);
    server.address = ini.readString(section, kAddr, "");
    server.port = ini.readString(section, kPort, "");
    server.password = ini.readString(section, kPass, "");
    server.description = ini.readString(section, kDesc, "");
    server.useTls = ini.readString(section, kTls, "0") == "1";
    server.certFile = ini.readString(section, kCert, "");
    server.utf8 = equalNoCase(ini.readString(section, kEncoding, ""), kUtf8);
    return server;
}

bool ServerList::write(const Server& server) {
    IniFile ini(path_, watcher_);
    auto value = [](std::string_view v) { return cutOnCharBoundary(v, kMaxValueBytes); };
    bool ok = ini.writeString(server.section, kAddr, value(server.address));
    ok = ini.writeString(server.section, kPort, value(server.port)) && ok;
    ok = ini.writeString(server.section, kPass, value(server.password)) && ok;
    ok = ini.writeString(server.section, kDesc, value(server.description)) && ok;
    // Sections written before secure connections existed stay as they were while plain.
    if (server.useTls || !ini.readString(server.section, kTls, "").empty())
        ok = ini.writeString(server.section, kTls, server.useTls ? "1" : "0") && ok;
    // A plain server without a certificate keeps its section as it always was.
    if (!server.certFile.empty() || !ini.readString(server.section, kCert, "").empty())
        ok = ini.writeString(server.section, kCert, server.certFile) && ok;
    // A section that never named an encoding stays as it was while it is CP949.
    if (server.utf8 || !ini.readString(server.section, kEncoding, "").empty())
        ok = ini.writeString(server.section, kEncoding, server.utf8 ? kUtf8 : kCp949) && ok;
    return ok;
}

bool ServerList::erase(std::string_view section) {
    return IniFile(path_, watcher_).eraseSection(section);
}

std::string ServerList::newSectionName() const {
    IniFile ini(path_);
    return newSectionName(sectionsInFileOrder(), [&](const std::string& candidate) {
        return ini.readString(candidate, kAddr, kFreeMarker) == kFreeMarker;
    });
}

bool ServerList::equalNoCase(std::string_view a, std::string_view b) {
    return foldedName(a) == foldedName(b);
}

bool ServerList::lessNoCase(std::string_view a, std::string_view b) {
    return foldedName(a) < foldedName(b);  // bytes compared as unsigned
}

std::vector<std::string> ServerList::sortedByName(std::vector<std::string> sections) {
    std::stable_sort(sections.begin(), sections.end(),
                     [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });
    return sections;
}

std::size_t ServerList::insertionIndex(const std::vector<std::string>& sorted,
                                       std::string_view name) {
    auto at =
        std::lower_bound(sorted.begin(), sorted.end(), name,
                         [](const std::string& a, std::string_view b) { return lessNoCase(a, b); });
    return std::size_t(at - sorted.begin());
}

std::string ServerList::newSectionName(const std::vector<std::string>& sectionsInFileOrder,
                                       const std::function<bool(const std::string&)>& isFree) {
    if (sectionsInFileOrder.empty()) return std::string(kSectionPrefix) + "0";
    std::string_view last = sectionsInFileOrder.back();
    // A name of six characters or fewer has no number part: counting starts from 0.
    const bool numbered = last.size() > kSectionPrefix.size() &&
                          last[kSectionPrefix.size()] >= '0' && last[kSectionPrefix.size()] <= '9';
    std::uint64_t n =
        numbered ? std::uint64_t(std::min(leadingNumber(last.substr(kSectionPrefix.size())),
                                          kSectionNumberCeiling))
                 : 0;
    // Every taken candidate is an existing section, so this ends after at most one more
    // candidate than there are sections.
    for (std::uint64_t k = 1;; ++k) {
        std::string candidate = std::string(kSectionPrefix) + std::to_string(n + k);
        if (isFree(candidate)) return candidate;
    }
}

std::string ServerList::caption(const Server& server) {
    std::string_view description = server.description;
    const size_t first = description.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos) {
        description.remove_prefix(first);
        return std::string(description.substr(0, description.find_last_not_of(" \t\r\n") + 1));
    }
    // An IPv6 address is bracketed so that its port stands apart.
    const bool v6 = server.address.find(':') != std::string::npos &&
                    server.address.find('[') == std::string::npos;
    std::string shown = v6 ? "[" + server.address + "]" : server.address;
    if (!server.port.empty()) shown += ":" + server.port;
    return shown;
}

std::string ServerList::cutOnCharBoundary(std::string_view text, std::size_t maxBytes) {
    return std::string(text.substr(0, cp949::prefixLength(text, maxBytes)));
}

}  // namespace quib
