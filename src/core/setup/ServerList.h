#pragma once
// The server list kept in servers.ini: one section per server ("SERVER0", "SERVER1", ...) with
// the string keys ADDR, PORT, PASS and DESC, ENCODING ("UTF-8" or "CP949"; absent: CP949), and
// for a secure server TLS ("1"/"0") and CERT (a PEM file with the client certificate and its
// key).  All names and values are CP949 bytes.
//
// The dialogs always act on a section name, never on a position: the connect dialog lists the
// servers sorted by section name, the server list editor in file order, and from "SERVER10" on
// (or in a hand-edited file) the two orders differ.
#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

class IniWriteWatcher;

class ServerList {
public:
    struct Server {
        std::string section;
        std::string address;
        std::string port;
        std::string password;
        std::string description;
        // Files written before secure connections existed have no TLS key: plain.
        bool useTls = false;
        std::string certFile = {};  // "" : no client certificate
        bool hasClientCertificate() const { return useTls && !certFile.empty(); }
        bool utf8 = false;  // the server talks UTF-8
    };
    // The port a secure server is usually on, offered when TLS is ticked over the plain one.
    static constexpr std::string_view kPlainPort = "6667";
    static constexpr std::string_view kTlsPort = "6697";

    // Stored values are cut to this many bytes (on a character boundary): the width of a
    // server value.
    static constexpr std::size_t kMaxValueBytes = 255;
    // An ADDR that no real section holds: reading it back as the default means "no such server".
    static constexpr std::string_view kFreeMarker = "okKooKKKKOooosoodoasodkkoasnds";

    // watcher: hears of a write that failed (null: only the return value tells).
    explicit ServerList(QString serversIniPath, IniWriteWatcher* watcher = nullptr);

    // Section names in file order; a name repeated in another letter case is the same section
    // and is listed once.
    std::vector<std::string> sectionsInFileOrder() const;
    // Section names sorted without regard to ASCII case.
    std::vector<std::string> sectionsByName() const;
    std::string address(std::string_view section) const;  // "" when absent
    Server read(std::string_view section) const;
    // Writes the keys, each cut to kMaxValueBytes.  A line break in the (multi-line)
    // description is stored as a space, as for any INI value.  False when the file could not be
    // written.
    bool write(const Server& server);
    bool erase(std::string_view section);
    // The name for a new server: continues the numbering after the last section in the file.
    std::string newSectionName() const;

    // ---- pure rules ----
    // ASCII letters compared without regard to case, except inside a two-byte character, as
    // the INI files match section names.
    static bool equalNoCase(std::string_view a, std::string_view b);
    static bool lessNoCase(std::string_view a, std::string_view b);
    static std::vector<std::string> sortedByName(std::vector<std::string> sections);
    // Position of name in a list sorted by sortedByName, or where it would be inserted.
    static std::size_t insertionIndex(const std::vector<std::string>& sorted,
                                      std::string_view name);
    // "SERVER0" for an empty file; otherwise the number after the first six characters of the
    // last section (its leading digits, 0 when there are none) plus 1, 2, 3, ... until isFree.
    static std::string newSectionName(const std::vector<std::string>& sectionsInFileOrder,
                                      const std::function<bool(const std::string&)>& isFree);
    // How a server is named in the connect dialog's list: its description, or where there is
    // none its address and port ("irc.example.org:6667", "[::1]:6697").
    static std::string caption(const Server& server);
    // At most maxBytes bytes of CP949 text, never ending inside a two-byte character.
    static std::string cutOnCharBoundary(std::string_view text, std::size_t maxBytes);

private:
    QString path_;
    IniWriteWatcher* watcher_ = nullptr;
};

}  // namespace quib
