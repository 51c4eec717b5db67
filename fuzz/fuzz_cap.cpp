// Server bytes through the capability negotiation and SASL, and through the message-tag
// reader.  Each input line is a server line (a line of a single "~" is a second of silence);
// the first byte chooses the account: none, a password, a client certificate, or either with
// "disconnect on failure".  After every line: the offered list stays within its bound, only
// names of our own list are enabled and each once, "CAP END" goes out at most once, "sts" is
// never asked for, every line sent is a whole protocol line and every AUTHENTICATE piece holds
// at most 400 bytes.  Tag values never grow by unescaping, and a server time is a real time.
#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "core/channel/LineStore.h"
#include "core/irc/MessageTags.h"
#include "core/irc/ParsedLine.h"
#include "core/session/CapNegotiation.h"
#include "support/ManualTicker.h"

namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "fuzz_cap";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

class Recorder : public quib::CapEvents {
public:
    void sendCapLine(std::string_view line) override {
        FUZZ_CHECK(line.size() >= 2 && line.size() <= 512);
        FUZZ_CHECK(line.substr(line.size() - 2) == "\r\n");
        FUZZ_CHECK(line.substr(0, line.size() - 2).find_first_of("\r\n") == std::string::npos);
        if (line == "CAP END\r\n") ++ends;
        if (line.rfind("CAP REQ", 0) == 0) FUZZ_CHECK(line.find("sts") == std::string::npos);
        if (line.rfind("AUTHENTICATE ", 0) == 0) FUZZ_CHECK(line.size() - 15 <= 400);
    }
    void saslRequiredFailed() override { ++disconnects; }
    void negotiationEnded() override { ++negotiationEnds; }
    void stsAdvertised(const quib::StsPolicy& policy) override {
        FUZZ_CHECK(policy.port || policy.duration);
        if (policy.port) FUZZ_CHECK(*policy.port > 0 && *policy.port <= 65535);
    }
    int ends = 0;
    int disconnects = 0;
    int negotiationEnds = 0;
};

void checkTags(std::string_view rawTags) {
    for (std::string_view key : {"time", "msgid", "account", "+draft/reply"}) {
        const std::optional<std::string> value = quib::tags::value(rawTags, key);
        if (value) FUZZ_CHECK(value->size() <= rawTags.size());
    }
    if (const std::optional<int64_t> time = quib::tags::serverTime(rawTags))
        FUZZ_CHECK(*time >= -62167219200000LL && *time < 253402300801000LL);  // years 0..9999
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureApplication();
    if (size == 0) return 0;
    Recorder recorder;
    quib::LineStore statusLog;
    quib::test::ManualTicker ticker;
    quib::CapNegotiation cap(recorder, statusLog);
    cap.setTicker(&ticker);
    quib::CapNegotiation::Credentials credentials;
    const uint8_t choice = data[0];
    if (choice & 1) credentials.accountUtf8 = "acct";
    if (choice & 2) credentials.passwordUtf8 = std::string(1 + (choice >> 4) * 40, 'p');
    credentials.certificate = (choice & 4) != 0;
    credentials.required = (choice & 8) != 0;
    cap.start(credentials);

    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<char> work(quib::FieldCapacity::WorkCopy);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "~") {
            ticker.tick();
        } else {
            line += "\r\n";
            if (!cap.handleRaw(line)) {
                quib::ParsedLine parsed;
                if (quib::parseLine(line, work.data(), parsed)) {
                    checkTags(parsed.Tags);
                    cap.handle(parsed);
                }
            }
        }
        FUZZ_CHECK(cap.offeredCount() <= quib::CapNegotiation::kMaxOffered);
        std::vector<std::string> enabled = cap.enabledList();
        FUZZ_CHECK(enabled.size() <= 9);
        std::sort(enabled.begin(), enabled.end());
        FUZZ_CHECK(std::adjacent_find(enabled.begin(), enabled.end()) == enabled.end());
        for (const std::string& name : enabled) FUZZ_CHECK(name != "sts");
        FUZZ_CHECK(recorder.ends <= 1);
        FUZZ_CHECK(recorder.negotiationEnds == recorder.ends);
        // Nothing is held back once the negotiation is over.
        if (recorder.ends == 1 || recorder.disconnects == 1)
            FUZZ_CHECK(!cap.holdsBack("JOIN #c\r\n"));
        FUZZ_CHECK(recorder.disconnects <= 1);
    }
    // Whatever the server said, the negotiation ends within its waits.
    for (int i = 0; i < 2 * quib::CapNegotiation::kSaslTimeoutSeconds; ++i) ticker.tick();
    const auto phase = cap.phase();
    FUZZ_CHECK(phase == quib::CapNegotiation::Phase::Done);
    FUZZ_CHECK(recorder.ends == 1 || recorder.disconnects == 1);
    return 0;
}
