#pragma once
// Where a password lives: the desktop's keyring (the Secret Service, through QtKeychain), or,
// where no keyring answers, a file in the settings folder that only the user may read (mode
// 0600).  Never in settings.ini.  Calls wait for the keyring for a short while at most.
#include <QString>
#include <chrono>
#include <string>
#include <string_view>

namespace quib {

enum class SecretPlace { Nowhere, Keyring, File };

class SecretStore {
public:
    enum class Keyring { System, None };
    // folder: the settings folder.  Keyring::None keeps secrets in the file only (tests).
    explicit SecretStore(QString folder, Keyring keyring = Keyring::System,
                         std::chrono::milliseconds keyringWait = std::chrono::seconds(3));

    struct Found {
        std::string secretUtf8;
        SecretPlace place = SecretPlace::Nowhere;
    };
    // The secret kept under `key` ("" and Nowhere when there is none).
    Found read(const QString& key) const;
    // Keeps the secret (an empty one erases it); where it went.  Nowhere: it could not be
    // written at all.
    SecretPlace write(const QString& key, std::string_view secretUtf8) const;
    void erase(const QString& key) const;

    // The file a key falls back to.
    QString fileFor(const QString& key) const;
    // A sentence for the status window saying where the secret is kept (UTF-8).
    static std::string placeNoteUtf8(SecretPlace place);

private:
    enum class KeyringAnswer { Found, Missing, Failed };
    KeyringAnswer keyringRead(const QString& key, std::string& secret) const;
    bool keyringWrite(const QString& key, std::string_view secret) const;
    void keyringErase(const QString& key) const;
    bool writeFile(const QString& key, std::string_view secret) const;

    QString folder_;
    Keyring keyring_;
    std::chrono::milliseconds keyringWait_;
};

}  // namespace quib
