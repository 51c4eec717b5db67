// What the windows hand a receiver: the download folder and the answer for an existing file,
// read from [MyInfo] of settings.ini, and the prompt's "don't ask again" written back there.
#include <gtest/gtest.h>

#include "core/dcc/ReceivePolicy.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "support/TestApp.h"

using namespace quib;
using namespace quib::test;

namespace {

// Each case writes only the keys it sets into a fresh installation, so an absent key shows the
// default. Resume 0 maps to Resume and 1 to Overwrite. Resume 2, any other number (negative
// included) and no key at all map to Ask.
TEST(ReceivePolicy, ReadFromSettings) {
    ensureApplication();
    const std::string korean = cp949::fromUtf8("/tmp/받은 파일/");
    struct Case {
        const char* name;
        std::optional<std::string> download;   // nullopt: no Download key
        std::optional<int> resume;             // nullopt: no Resume key
        std::optional<std::string> expectDir;  // nullopt: the installation's download folder
        ExistingFile expectExisting;
    };
    const Case cases[] = {
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, ExistingFile::Ask},
        {"resume", std::nullopt, 0, std::nullopt, ExistingFile::Resume},
        {"overwrite", std::nullopt, 1, std::nullopt, ExistingFile::Overwrite},
        {"ask", std::nullopt, 2, std::nullopt, ExistingFile::Ask},
        {"unknown number asks", std::nullopt, 7, std::nullopt, ExistingFile::Ask},
        {"negative asks", std::nullopt, -1, std::nullopt, ExistingFile::Ask},
        {"own folder, CP949 bytes kept", korean, 1, korean, ExistingFile::Overwrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new TempInstall per case keeps one case's keys out of the next case's settings.ini.
        TempInstall install;
        IniFile settings(install.paths().settingsIni());
        if (c.download) settings.writeString("MyInfo", "Download", *c.download);
        if (c.resume) settings.writeInteger("MyInfo", "Resume", *c.resume);
        const ReceivePolicy policy = readReceivePolicy(install.paths());
        // Without a Download key the expected folder is the installation's own, with its
        // separator. A set key comes back byte for byte, here CP949 text ending in a slash.
        EXPECT_EQ(policy.downloadDir,
                  c.expectDir.value_or(install.paths().downloadFolderWithSeparator()));
        EXPECT_EQ(policy.existingFile, c.expectExisting);
    }
}

TEST(ReceivePolicy, RememberedAnswerIsTheNextOffersPolicy) {
    ensureApplication();
    TempInstall install;
    // Resume 2 (Ask) is stored first, so a read that returns Resume or Overwrite can only come
    // from what rememberExistingFile wrote.
    IniFile(install.paths().settingsIni()).writeInteger("MyInfo", "Resume", 2);
    for (ExistingFile answer : {ExistingFile::Resume, ExistingFile::Overwrite}) {
        SCOPED_TRACE(int(answer));
        // The second pass writes over the first answer, so the check also shows the stored key is
        // replaced rather than kept at its first value.
        rememberExistingFile(install.paths(), answer);
        EXPECT_EQ(readReceivePolicy(install.paths()).existingFile, answer);
    }
}

}  // namespace
