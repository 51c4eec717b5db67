/*
 * Runs irssi in a throwaway home folder and talks to it through two files in a temporary folder.
 * The test appends commands to commands.txt. An autorun Perl script polls that file every 50 ms,
 * runs each complete line, and appends notes on registration, executed commands and DCC signals to
 * events.txt. The constructor writes the configuration, the script and both empty files before
 * starting irssi under script(1). waitForEvent rereads events.txt and remembers which line numbers
 * it has already handed out. If any setup step fails, the process is never started and the
 * destructor does nothing.
 */
#include "IrssiPeer.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

namespace quib::test {

namespace {

// Runs the test's commands and reports the DCC signals irssi emits.
constexpr const char* kDriver = R"PERL(use strict;
use warnings;
use Irssi;

my $dir = $ENV{QUIB_PEER_DIR};
my $taken = 0;

sub note {
    open(my $f, '>>', "$dir/events.txt") or return;
    print $f join(' ', map { defined $_ ? $_ : '' } @_), "\n";
    close $f;
}

sub run_commands {
    open(my $f, '<', "$dir/commands.txt") or return;
    seek($f, $taken, 0);
    while (my $line = <$f>) {
        last unless $line =~ /\n\z/;
        $taken = tell($f);
        chomp $line;
        my $server = Irssi::active_server();
        if ($server) { $server->command($line); } else { Irssi::command($line); }
        note('ran', $line);
    }
    close $f;
}

Irssi::timeout_add(50, \&run_commands, undef);
Irssi::signal_add('event 001', sub { note('registered'); });
Irssi::signal_add('dcc request', sub {
    my ($dcc) = @_;
    note('request', $dcc->{type}, $dcc->{nick}, $dcc->{addr}, $dcc->{port}, $dcc->{arg});
});
Irssi::signal_add('dcc connected', sub {
    my ($dcc) = @_;
    note('connected', $dcc->{type}, $dcc->{nick});
});
Irssi::signal_add('dcc closed', sub {
    my ($dcc) = @_;
    note('closed', $dcc->{type}, $dcc->{nick}, $dcc->{transfd}, $dcc->{size});
});
Irssi::signal_add('dcc chat message', sub {
    my ($dcc, $msg) = @_;
    note('chat', $dcc->{nick}, $msg);
});
Irssi::signal_add('ctcp msg dcc', sub {
    my ($server, $args, $nick) = @_;
    note('ctcp', $nick, $args);
});
Irssi::signal_add('ctcp reply dcc', sub {
    my ($server, $args, $nick) = @_;
    note('ctcpreply', $nick, $args);
});
)PERL";

// True only if the file opened for writing and every byte went out; an empty array creates or
// empties the file.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

bool IrssiPeer::available() {
    // Both must be found on PATH, since the peer is started as script running irssi.
    return !QStandardPaths::findExecutable("irssi").isEmpty() &&
           !QStandardPaths::findExecutable("script").isEmpty();
}

IrssiPeer::IrssiPeer(uint16_t port, const std::string& nick) {
    // Without a temporary folder there is nowhere for the home, commands or events, so irssi is
    // not started.
    if (!dir_.isValid()) return;
    QDir home(dir_.filePath("home"));
    home.mkpath("scripts/autorun");
    QDir().mkpath(downloadFolder());
    // DCC only on loopback: irssi binds its listening sockets to 127.0.0.1 and offers it.
    const QByteArray config =
        QStringLiteral(
            "servers = ( { address = \"127.0.0.1\"; chatnet = \"test\"; port = \"%1\"; "
            "autoconnect = \"yes\"; cmdspeed = \"0\"; cmdmax = \"1000\"; } );\n"
            "chatnets = { test = { type = \"IRC\"; }; };\n"
            "settings = {\n"
            "  core = { real_name = \"irssi peer\"; user_name = \"peer\"; nick = \"%2\"; };\n"
            // No flood pauses between the lines irssi sends.
            "  \"irc/core\" = { cmd_queue_speed = \"0msec\"; cmds_max_at_once = \"1000\"; };\n"
            "  \"irc/dcc\" = { dcc_download_path = \"%3\"; dcc_own_ip = \"127.0.0.1\";\n"
            "    dcc_port = \"21500 21600\"; dcc_autoget = \"no\"; dcc_autochat = \"no\";\n"
            "    dcc_autoaccept_lowports = \"no\"; };\n"
            "};\n")
            .arg(port)
            .arg(QString::fromStdString(nick), downloadFolder())
            .toUtf8();
    // The command and event files exist and are empty before irssi starts, so the script and
    // events() both find them from the first poll.
    if (!writeFile(home.filePath("config"), config) ||
        !writeFile(home.filePath("scripts/autorun/quib_driver.pl"), kDriver) ||
        !writeFile(dir_.filePath("commands.txt"), {}) ||
        !writeFile(dir_.filePath("events.txt"), {}))
        return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUIB_PEER_DIR", dir_.path());
    // irssi runs its terminal interface in the pseudo-terminal that script provides, and needs a
    // terminal type it knows.
    env.insert("TERM", "xterm");
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardInputFile(QProcess::nullDevice());
    const QString irssi =
        QStringLiteral("irssi --home=%1 -n %2").arg(home.path(), QString::fromStdString(nick));
    // script -q -f -c runs the irssi command line inside a pseudo-terminal, quietly, flushing as
    // it goes, and writes its transcript to /dev/null.
    process_.start("script", {"-qfc", irssi, "/dev/null"});
    process_.waitForStarted(5000);
}

IrssiPeer::~IrssiPeer() {
    if (process_.state() == QProcess::NotRunning) return;
    // The quit goes through commands.txt, so irssi leaves the server itself while the script still
    // polls; only if nothing exits within 3 seconds is the script process signalled.
    command("/quit");
    if (process_.waitForFinished(3000)) return;
    process_.terminate();  // the `script` process this fixture started
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

bool IrssiPeer::waitRegistered(int timeoutMs) {
    return waitForEvent("registered", timeoutMs).has_value();
}

void IrssiPeer::command(const std::string& line) {
    QFile file(dir_.filePath("commands.txt"));
    // Each call appends one newline-terminated line. The script runs only lines ending in a
    // newline and keeps its read offset, so each command runs once even if it is read mid-write.
    if (!file.open(QIODevice::Append)) return;
    file.write(QByteArray::fromStdString(line + "\n"));
}

std::string IrssiPeer::events() const {
    QFile file(dir_.filePath("events.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

std::optional<std::string> IrssiPeer::waitForEvent(const std::string& prefix, int timeoutMs) {
    std::optional<std::string> found;
    QTest::qWaitFor(
        [&] {
            // The whole file is reread on each poll. A last line without its newline is still
            // being written and is left for a later poll.
            const std::string all = events();
            size_t at = 0;
            for (size_t number = 0; at < all.size(); ++number) {
                const size_t end = all.find('\n', at);
                if (end == std::string::npos) break;
                const std::string line = all.substr(at, end - at);
                at = end + 1;
                if (line.rfind(prefix, 0) == 0 && taken_.insert(number).second) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

}  // namespace quib::test
