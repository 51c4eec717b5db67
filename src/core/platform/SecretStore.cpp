/*
 * Keeps one secret per key either in the desktop keyring through QtKeychain or in a file named
 * after the key in the settings folder. `read` looks at the file first and asks the keyring only
 * when there is no file. `write` tries the keyring first, removes any file once the keyring has
 * taken the secret, and otherwise writes the file atomically. `erase` clears both places. Every
 * keyring call goes through `runJob`, which waits in a local event loop for at most
 * `keyringWait_`; with Keyring::None every keyring step fails or does nothing, so secrets live
 * only in files.
 */
#include "core/platform/SecretStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qt6keychain/keychain.h>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <functional>

namespace quib {

namespace {

// All three kinds of job are made under this one service name, so an entry is found again by its
// key alone.
constexpr const char* kService = "Quib";

// Runs a keyring job to its end or to the deadline: its error when it finished in time (and
// `done` has seen it), else OtherError.  The job deletes itself once it ends, also one that
// outlives the wait.
QKeychain::Error runJob(QKeychain::Job* job, std::chrono::milliseconds wait,
                        const std::function<void(QKeychain::Job&)>& done = {}) {
    job->setAutoDelete(true);
    QEventLoop loop;
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    // The loop is the connection's context object, so the connection goes away with the loop when
    // runJob returns; a job that finishes after the deadline never touches the captured locals.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* ended) {
        finished = true;
        error = ended->error();
        if (done) done(*ended);
        loop.quit();
    });
    // At the deadline the loop quits while `error` still holds OtherError, which callers read as a
    // failed keyring.
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished inside start() has already set `finished`; quitting a loop before exec()
    // has no effect, so running it then would only wait out the whole deadline.
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return error;
}

}  // namespace

SecretStore::SecretStore(QString folder, Keyring keyring, std::chrono::milliseconds keyringWait)
    : folder_(std::move(folder)), keyring_(keyring), keyringWait_(keyringWait) {}

QString SecretStore::fileFor(const QString& key) const {
    // For example, key "irc" gives "<folder>/irc.secret"; the key goes into the name as it stands.
    return QDir(folder_).filePath(key + QStringLiteral(".secret"));
}

std::string SecretStore::placeNoteUtf8(SecretPlace place) {
    switch (place) {
        case SecretPlace::Keyring:
            return "계정 암호는 데스크톱 키링에 있습니다.";
        case SecretPlace::File:
            return "키링이 응답하지 않아 계정 암호는 설정 폴더의 파일(본인만 읽기)에 있습니다.";
        case SecretPlace::Nowhere:
            break;
    }
    return "계정 암호가 저장되어 있지 않습니다.";
}

SecretStore::Found SecretStore::read(const QString& key) const {
    Found found;
    // A file is only there because the keyring did not answer when it was written.
    QFile file(fileFor(key));
    if (file.open(QIODevice::ReadOnly)) {
        // Only the first 4096 bytes of the file are taken.
        const QByteArray bytes = file.read(4096);
        found.secretUtf8.assign(bytes.constData(), size_t(bytes.size()));
        found.place = SecretPlace::File;
        return found;
    }
    // Missing and Failed are treated alike here: the secret stays empty and the place stays
    // Nowhere.
    if (keyringRead(key, found.secretUtf8) == KeyringAnswer::Found)
        found.place = SecretPlace::Keyring;
    return found;
}

SecretPlace SecretStore::write(const QString& key, std::string_view secretUtf8) const {
    if (secretUtf8.empty()) {
        erase(key);
        return SecretPlace::Nowhere;
    }
    if (keyringWrite(key, secretUtf8)) {
        // The stale file is removed because read() prefers a file, which would otherwise hide the
        // newer keyring entry.
        QFile::remove(fileFor(key));
        return SecretPlace::Keyring;
    }
    return writeFile(key, secretUtf8) ? SecretPlace::File : SecretPlace::Nowhere;
}

void SecretStore::erase(const QString& key) const {
    QFile::remove(fileFor(key));
    keyringErase(key);
}

bool SecretStore::writeFile(const QString& key, std::string_view secret) const {
    // Made with mode 0600 from the start and renamed into place, so that the secret is never
    // readable by others, not even for a moment, and never half written.
    const QByteArray target = QFile::encodeName(fileFor(key));
    const QByteArray temporary = target + ".tmp";
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The umask may have narrowed the creation mode; fchmod sets exactly 0600.
    bool ok = ::fchmod(fd, 0600) == 0;
    size_t written = 0;
    while (ok && written < secret.size()) {
        const ssize_t n = ::write(fd, secret.data() + written, secret.size() - written);
        if (n <= 0)
            ok = false;
        else
            written += size_t(n);
    }
    // The call sits left of `&& ok` so that fsync and close still run after an earlier failure.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.constData(), target.constData()) == 0;
    // On any failure the temporary goes, and an existing target file is left as it was.
    if (!ok) ::unlink(temporary.constData());
    return ok;
}

// ---- the keyring ----

SecretStore::KeyringAnswer SecretStore::keyringRead(const QString& key, std::string& secret) const {
    if (keyring_ == Keyring::None) return KeyringAnswer::Failed;
    auto* job = new QKeychain::ReadPasswordJob(QLatin1String(kService));
    job->setKey(key);
    QByteArray bytes;
    const QKeychain::Error error = runJob(job, keyringWait_, [&bytes](QKeychain::Job& ended) {
        bytes = static_cast<QKeychain::ReadPasswordJob&>(ended).binaryData();
    });
    if (error == QKeychain::EntryNotFound) return KeyringAnswer::Missing;
    if (error != QKeychain::NoError) return KeyringAnswer::Failed;
    secret.assign(bytes.constData(), size_t(bytes.size()));
    return KeyringAnswer::Found;
}

bool SecretStore::keyringWrite(const QString& key, std::string_view secret) const {
    if (keyring_ == Keyring::None) return false;
    auto* job = new QKeychain::WritePasswordJob(QLatin1String(kService));
    job->setKey(key);
    job->setBinaryData(QByteArray(secret.data(), qsizetype(secret.size())));
    // Any error, including a timeout, counts as not written, and write() falls back to the file.
    return runJob(job, keyringWait_) == QKeychain::NoError;
}

void SecretStore::keyringErase(const QString& key) const {
    if (keyring_ == Keyring::None) return;
    auto* job = new QKeychain::DeletePasswordJob(QLatin1String(kService));
    job->setKey(key);
    // The result is ignored: a missing entry or a silent keyring leaves nothing further to do.
    runJob(job, keyringWait_);
}

}  // namespace quib
