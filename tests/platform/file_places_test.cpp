/*
 * Drives DecideFilePlaces with hand-made PlaceFacts to check where settings and page files go. A
 * writable program folder that is not the install bin folder keeps everything beside the program.
 * The install folder, or any read-only folder, puts settings under the home's .config and pages in
 * the temporary folder, unless configHome or runtimeDir name other folders.
 */
#include "platform/file_places.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// Home, temp and install folders are fixed here; only the program's folder and whether it can be
// written vary, and configHome and runtimeDir stay as PlaceFacts default-constructs them.
PlaceFacts Facts(std::string exeDir, bool writable) {
  PlaceFacts facts;
  facts.exeDir = std::move(exeDir);
  facts.exeDirWritable = writable;
  facts.installBinDir = "/usr/bin/";
  facts.home = "/home/ann/";
  facts.tempDir = "/tmp/";
  return facts;
}

TEST(FilePlacesTest, WritableFolderThatIsNoInstallIsPortable) {
  const FilePlaces places = DecideFilePlaces(Facts("/home/ann/quelmo/build/bin/", true));
  EXPECT_EQ(places.mode, FileMode::kPortable);
  EXPECT_EQ(places.settingsPath, "/home/ann/quelmo/build/bin/qlm.ini");
  EXPECT_EQ(places.defaultSettingsPath, "");
  EXPECT_EQ(places.pageFolder, "/home/ann/quelmo/build/bin/");
}

// Root may write into /usr/bin, yet an installed copy keeps its files per user all the same.
TEST(FilePlacesTest, InstalledOrReadOnlyFolderIsPerUser) {
  for (const auto& [exeDir, writable] :
       {std::pair{"/usr/bin/", true}, {"/usr/bin/", false}, {"/opt/quelmo/", false}}) {
    const FilePlaces places = DecideFilePlaces(Facts(exeDir, writable));
    EXPECT_EQ(places.mode, FileMode::kPerUser) << exeDir;
    EXPECT_EQ(places.settingsPath, "/home/ann/.config/quelmo/qlm.ini") << exeDir;
    // Per-user mode names the qlm.ini beside the program as its default settings, e.g.
    // "/opt/quelmo/" gives "/opt/quelmo/qlm.ini".
    EXPECT_EQ(places.defaultSettingsPath, std::string(exeDir) + "qlm.ini") << exeDir;
    EXPECT_EQ(places.pageFolder, "/tmp/") << exeDir;
  }
}

// configHome takes the place of "/home/ann/.config/" at the root of the settings path, and
// runtimeDir takes the place of "/tmp/" as the page folder.
TEST(FilePlacesTest, PerUserFoldersFollowTheSessionsVariables) {
  PlaceFacts facts = Facts("/usr/bin/", false);
  facts.configHome = "/srv/ann-config/";
  facts.runtimeDir = "/run/user/1000/";
  const FilePlaces places = DecideFilePlaces(facts);
  EXPECT_EQ(places.settingsPath, "/srv/ann-config/quelmo/qlm.ini");
  EXPECT_EQ(places.pageFolder, "/run/user/1000/");
}

}  // namespace
}  // namespace quelmo
