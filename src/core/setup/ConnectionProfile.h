#pragma once
// The connection profile: what the connect dialog keeps and the server connection reads when
// it connects and registers.  All CP949 bytes.  The main window owns the one instance.
#include <string>
#include <vector>

namespace quib {

struct ConnectionProfile {
    std::string serverAddress;
    std::string serverPort;
    std::string serverPassword;
    // The server entry's secure connection and client certificate (PEM, "" for none).
    bool useTls = false;
    std::string certFile;
    // Our certificate goes with the handshake, so the server may know us by it (SASL EXTERNAL).
    bool hasClientCertificate() const { return useTls && !certFile.empty(); }
    std::string nickName;
    std::string altNickName;
    std::string userId;
    std::string modeDigit = "0";  // "8" invisible, "0" visible
    std::string realName;
    // The server talks UTF-8 instead of CP949 (its "ENCODING" in servers.ini).
    bool utf8 = false;
    // Every channel's and conversation's lines to text files (the connect dialog's CheckBox2).
    bool keepChatLog = false;
    // Channel and conversation panes show "[HH:MM] " before each line (the connect dialog's
    // "시간 표시", [MyInfo] ShowTime); the chat log keeps its own stamps either way.
    bool showTime = false;
    // Lines each channel and conversation pane keeps ([MyInfo] ScrollbackLines), and the status
    // window its own ([MyInfo] StatusScrollbackLines); older lines leave memory (the chat log
    // keeps them when it is on).  Within kMinScrollbackLines..kMaxScrollbackLines.
    static constexpr int kDefaultScrollbackLines = 10000;
    static constexpr int kDefaultStatusScrollbackLines = 5000;
    static constexpr int kMinScrollbackLines = 1000;
    static constexpr int kMaxScrollbackLines = 10000000;
    int scrollbackLines = kDefaultScrollbackLines;
    int statusScrollbackLines = kDefaultStatusScrollbackLines;
    // A mention or a private message in a window that is not the active one shows a desktop
    // notification (the connect dialog's "알림 표시", [MyInfo] Notify).
    bool notify = true;
    // Words besides our nick that mark someone's line as naming us, count as a mention and
    // notify ([MyInfo] HighlightWords, separated by commas; CP949 bytes).
    std::vector<std::string> highlightWords;
    // Which joins, parts, quits and nick changes channel windows show ([MyInfo] MemberLines:
    // 0 all, 1 of people who spoke in the last five minutes, 2 none); a channel may choose its
    // own in its settings.
    int memberLines = 1;
    // Each nick's talk in channels in a colour of its own ([MyInfo] NickColors).
    bool nickColours = true;
    // After a few lines at once, one line to the server every this many milliseconds
    // ([MyInfo] SendIntervalMs; 0: no pacing), so a paste never floods us off the server.
    static constexpr int kDefaultSendIntervalMs = 2000;
    static constexpr int kMaxSendIntervalMs = 10000;
    int sendIntervalMs = kDefaultSendIntervalMs;
    // The address DCC offers carry, dotted ("" : found out from the server's view of us).
    std::string dccAddress;
    // The ports DCC offers listen on, for a router's forwarding; 0: the program's own ranges.
    int dccPortFirst = 0;
    int dccPortLast = 0;
    // Peers' DCC offers connect at once instead of asking first (the connect dialog's
    // DccAutoAccept, [MyInfo] DccAutoAccept).  The DCC windows read the file for every offer.
    bool dccAutoAccept = false;
    // Our DCC offers are passive (the connect dialog's DccPassive, [MyInfo] DccPassive): the
    // peer listens and we connect, for a machine peers cannot reach.
    bool dccPassive = false;
    // SASL: the account ("" none), its password as UTF-8 (never written to settings.ini), and
    // whether a failed authentication ends the connection.
    std::string saslAccount;
    std::string saslPasswordUtf8;
    bool saslRequired = false;
    // Where the password is kept, for the status window (UTF-8; "" nowhere).
    std::string saslPasswordPlaceUtf8;
};

}  // namespace quib
