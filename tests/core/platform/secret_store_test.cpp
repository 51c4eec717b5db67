// The password store where no keyring answers: a file only the user may read, written whole,
// read back, and erased with an empty password.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/platform/SecretStore.h"

namespace quib {
namespace {

TEST(SecretStore, WithoutAKeyringTheSecretGoesToAFileOnlyTheUserReads) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const SecretStore store(folder.path(), SecretStore::Keyring::None);
    const QString key = QStringLiteral("sasl-password");
    EXPECT_EQ(store.read(key).place, SecretPlace::Nowhere);

    const std::string secret = "비밀 pw\n;=[x]";
    EXPECT_EQ(store.write(key, secret), SecretPlace::File);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(store.fileFor(key)).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(QFile::exists(store.fileFor(key) + QStringLiteral(".tmp")));
    const SecretStore::Found found = store.read(key);
    EXPECT_EQ(found.place, SecretPlace::File);
    EXPECT_EQ(found.secretUtf8, secret);

    // A shorter one replaces it whole.
    EXPECT_EQ(store.write(key, "ab"), SecretPlace::File);
    EXPECT_EQ(store.read(key).secretUtf8, "ab");

    EXPECT_EQ(store.write(key, ""), SecretPlace::Nowhere);
    EXPECT_FALSE(QFile::exists(store.fileFor(key)));
    EXPECT_EQ(store.read(key).place, SecretPlace::Nowhere);
}

TEST(SecretStore, AFolderThatCannotBeWrittenKeepsNothingAndSaysSo) {
    const SecretStore store(QStringLiteral("/nonexistent/quib"), SecretStore::Keyring::None);
    EXPECT_EQ(store.write(QStringLiteral("k"), "secret"), SecretPlace::Nowhere);
}

}  // namespace
}  // namespace quib
