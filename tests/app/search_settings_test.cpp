// The settings file as a value, without a window: what a file gives, what a save writes, and
// where a per-user save goes.
#include "app/search_settings.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace quelmo {
namespace {

TEST(SearchSettingsTest, LoadReadsTheTicksAndIgnoresWhatIsNotOne) {
  test::TempDir dir;
  EXPECT_EQ(LoadSearchSettings(dir.File("qlm.ini"), 5), std::nullopt);
  test::WriteFileBytes(dir.File("qlm.ini"),
                       "[config]\nCategory1=0x1\nCategory2=abc\nArea=1x01111\n"
                       "[site]\nBaseUrl=http://127.0.0.1:1/\nproxy=http://u:p@proxy:1\n"
                       "IgnoreRobots=1\n");
  const std::optional<SearchSettings> loaded = LoadSearchSettings(dir.File("qlm.ini"), 5);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->category1);
  EXPECT_FALSE(loaded->category2);
  EXPECT_EQ(loaded->rows, std::vector<bool>({true, false, false, true, true}));
  // As written: checked where they are used.
  EXPECT_EQ(loaded->site.baseUrl, "http://127.0.0.1:1/");
  EXPECT_EQ(loaded->site.proxy, "http://u:p@proxy:1");
  EXPECT_TRUE(loaded->site.ignoreRobots);
}

TEST(SearchSettingsTest, SaveWritesTheThreeKeysAndKeepsTheRest) {
  test::TempDir dir;
  const FilePlaces places = DecideFilePlaces({.exeDir = dir.path() + "/", .exeDirWritable = true});
  test::WriteFileBytes(places.settingsPath, "; notes\r\n[Config]\r\nArea=1\r\nExtra=kept\r\n");
  EXPECT_EQ(SaveSearchSettings({true, false, {false, true, true}}, places), std::nullopt);
  EXPECT_EQ(test::ReadFileBytes(places.settingsPath),
            "; notes\r\n[Config]\r\nArea=011\r\nExtra=kept\r\nCategory1=1\r\nCategory2=0\r\n");
}

TEST(SearchSettingsTest, PortableSaveIntoAFolderThatIsGoneWritesNothing) {
  test::TempDir dir;
  const FilePlaces places =
      DecideFilePlaces({.exeDir = dir.File("gone") + "/", .exeDirWritable = true});
  EXPECT_EQ(SaveSearchSettings({}, places), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(dir.File("gone")));
}

// The first per-user save makes a private folder and starts from the default file.
TEST(SearchSettingsTest, FirstPerUserSaveStartsFromTheDefault) {
  test::TempDir dir;
  const FilePlaces places = DecideFilePlaces({.exeDir = dir.path() + "/",
                                              .exeDirWritable = false,
                                              .configHome = dir.File("config") + "/"});
  test::WriteFileBytes(places.defaultSettingsPath, "[Site]\r\nBaseUrl=http://127.0.0.1:1\r\n");
  EXPECT_EQ(SettingsReadPath(places), places.defaultSettingsPath);

  EXPECT_EQ(SaveSearchSettings({false, true, {true}}, places), std::nullopt);
  EXPECT_EQ(SettingsReadPath(places), places.settingsPath);
  EXPECT_EQ(test::ReadFileBytes(places.settingsPath),
            "[Site]\r\nBaseUrl=http://127.0.0.1:1\r\n[Config]\r\nCategory1=0\r\nCategory2=1\r\n"
            "Area=1\r\n");
  struct stat folder {};
  ASSERT_EQ(::stat(dir.File("config/quelmo").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

// A default that cannot be read must not be replaced by a user's file without its [Site]
// address: nothing is written, the failure is told, and the default stays the one read. A socket
// stands in for the unreadable file (root reads any file whatever its mode).
TEST(SearchSettingsTest, DefaultThatCannotBeReadIsNotCopied) {
  test::TempDir dir;
  const FilePlaces places = DecideFilePlaces({.exeDir = dir.path() + "/",
                                              .exeDirWritable = false,
                                              .configHome = dir.File("config") + "/"});
  const int unreadable = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(unreadable, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(places.defaultSettingsPath.size(), sizeof address.sun_path);
  places.defaultSettingsPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(unreadable, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(SettingsReadPath(places), places.defaultSettingsPath);

  const std::optional<SettingsWriteFailure> failure = SaveSearchSettings({true, false, {}}, places);
  ::close(unreadable);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->path, places.settingsPath);
  EXPECT_NE(failure->reason.find(places.defaultSettingsPath), std::string::npos) << failure->reason;
  EXPECT_FALSE(std::filesystem::exists(places.settingsPath));
  EXPECT_EQ(SettingsReadPath(places), places.defaultSettingsPath);
}

TEST(SearchSettingsTest, FailureNamesThePath) {
  test::TempDir dir;
  const FilePlaces places = DecideFilePlaces({.exeDir = dir.path() + "/", .exeDirWritable = true});
  std::filesystem::create_directory(places.settingsPath);  // a folder where the file belongs
  const std::optional<SettingsWriteFailure> failure = SaveSearchSettings({}, places);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->path, places.settingsPath);
}

}  // namespace
}  // namespace quelmo
