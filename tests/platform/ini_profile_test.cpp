/*
 * Checks the ini reader and writer against the private-profile rules. Names match without regard
 * to ASCII case, the first matching section and key win, and lines may end in CR LF, LF or a lone
 * CR. Double-byte code page 932 text is kept and compared byte for byte. A write changes only the
 * one value line, or adds a key or a section, and leaves every other byte, the file mode and the
 * folder untouched. A failed write reports the system's reason and keeps the old file.
 */
#include "platform/ini_profile.h"

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/file_bytes.h"
#include "tests/support/print_failure.h"
#include "tests/support/temp_dir.h"

namespace quelmo {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder with qlm.ini in it; path_ is built from dir_, so dir_
// must stay declared first.
class IniProfileTest : public ::testing::Test {
 protected:
  void Put(const std::string& bytes) const { test::WriteFileBytes(path_, bytes); }
  std::optional<std::string> Contents() const { return test::ReadFileIfAny(path_); }

  const test::TempDir dir_;
  const std::string path_ = dir_.File("qlm.ini");
};

// One lookup: the file's bytes, the section and key asked for, and the value expected, where
// "fallback" means nothing was found.
struct ReadCase {
  const char* what;
  std::string file;
  const char* section;
  const char* key;
  std::string expected;
};

TEST_F(IniProfileTest, ReadsByThePrivateProfileRules) {
  const ReadCase cases[] = {
      {"names without regard to case", "[config]\r\ncategory1=1\r\n", "Config", "CATEGORY1", "1"},
      {"spaces around names and values", "  [ Config ]  \n  Area  =  101  \n", "Config", "Area",
       "101"},
      {"tabs count as spaces", "[Config]\n\tArea\t=\t001\t\n", "Config", "Area", "001"},
      {"first section wins", "[Config]\nA=1\n[CONFIG]\nA=2\n", "Config", "A", "1"},
      {"a later twin section is not searched", "[Config]\nA=1\n[Config]\nB=2\n", "Config", "B",
       "fallback"},
      {"first key wins", "[Config]\nA=1\na=2\n", "Config", "A", "1"},
      {"key of another section", "[Site]\nA=1\n[Config]\nB=2\n", "Config", "A", "fallback"},
      {"missing section", "[Site]\nA=1\n", "Config", "A", "fallback"},
      {"key before any section", "A=1\n[Config]\n", "Config", "A", "fallback"},
      {"comment line is no key", "[Config]\n;A=9\nA=1\n", "Config", "A", "1"},
      {"empty value is a value", "[Config]\nA=\n", "Config", "A", ""},
      {"lone CR line ends", "[Config]\rA=1\rB=2\r", "Config", "B", "2"},
      {"last line without line end", "[Config]\nA=xyz", "Config", "A", "xyz"},
      {"value keeps its bytes", "[Config]\nName=\x83\x5d\x83\x41 x\n", "Config", "Name",
       "\x83\x5d\x83\x41 x"},
      // "ゾ" ends in the byte of "]"; "ア" and "ヂ" differ only in a byte that looks like a letter.
      {"double-byte section name", "[\x83\x5d]\nA=1\n", "\x83\x5d", "A", "1"},
      {"second byte compared exactly", "[Config]\n\x83\x61=1\n", "Config", "\x83\x41", "fallback"},
  };
  // All cases share one path, and each Put lays down that case's bytes before the read.
  for (const auto& c : cases) {
    Put(c.file);
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "fallback", path_), c.expected) << c.what;
  }
}

// With no file at all the fallback comes back as given, whether it is empty or not.
TEST_F(IniProfileTest, MissingFileGivesFallback) {
  EXPECT_EQ(GetPrivateProfileString("Config", "Area", "", path_), "");
  EXPECT_EQ(GetPrivateProfileString("Config", "Area", "dflt", path_), "dflt");
}

// after is the whole file expected once the write has returned nullopt.
struct WriteCase {
  const char* what;
  std::optional<std::string> before;  // nothing: no file yet
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

// The cases show how a write treats a line. A replaced line keeps its key as written, the text up
// to the value and its line end, and loses trailing spaces: "Category1 = 0  " becomes "Category1 =
// 1". A missing key goes after the section's last key line, not after blank or comment lines. New
// lines take the file's own line end, and a new file uses CR LF.
TEST_F(IniProfileTest, WritesKeepEveryOtherLineByteForByte) {
  const WriteCase cases[] = {
      {"value replaced in place, CR LF kept",
       "; \x90\xdd\x92\xe8\r\n[Other]\r\nA=x\r\n[config]\r\nCategory1 = 0  \r\nArea=000\r\n",
       "Config", "CATEGORY1", "1",
       "; \x90\xdd\x92\xe8\r\n[Other]\r\nA=x\r\n[config]\r\nCategory1 = 1\r\nArea=000\r\n"},
      {"only the first section and key change", "[Config]\nA=1\nA=2\n[Config]\nA=3\n", "Config",
       "a", "9", "[Config]\nA=9\nA=2\n[Config]\nA=3\n"},
      {"empty value filled", "[Config]\nArea=\n", "Config", "Area", "101", "[Config]\nArea=101\n"},
      {"key appended after the section's last key", "[Config]\nA=1\n\n; site\n[Site]\nB=x\n",
       "Config", "C", "2", "[Config]\nA=1\nC=2\n\n; site\n[Site]\nB=x\n"},
      {"key appended to an empty section", "[Config]\r\n[Site]\r\n", "Config", "C", "2",
       "[Config]\r\nC=2\r\n[Site]\r\n"},
      {"key appended after a last line without line end", "[Config]\r\nA=1", "Config", "B", "2",
       "[Config]\r\nA=1\r\nB=2\r\n"},
      {"section appended to the file", "[Site]\r\nBaseUrl=x\r\n", "Config", "Area", "01",
       "[Site]\r\nBaseUrl=x\r\n[Config]\r\nArea=01\r\n"},
      {"section appended after a last line without line end", "[Site]\nB=x", "Config", "A", "1",
       "[Site]\nB=x\n[Config]\nA=1\n"},
      {"missing file created with CR LF", std::nullopt, "Config", "Category1", "0",
       "[Config]\r\nCategory1=0\r\n"},
      {"double-byte text elsewhere untouched", "[\x83\x5d]\n\x83\x61=1\n[Config]\nA=0\n", "Config",
       "A", "1", "[\x83\x5d]\n\x83\x61=1\n[Config]\nA=1\n"},
  };
  for (const auto& c : cases) {
    // Removing the file first lets a case with no before start without a file, and keeps one
    // case's output from feeding the next.
    fs::remove(path_);
    if (c.before) Put(*c.before);
    EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, path_), std::nullopt) << c.what;
    EXPECT_EQ(Contents(), c.after) << c.what;
  }
  // Nothing is left beside the file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

TEST_F(IniProfileTest, SettingsWrittenToANewFileReadBack) {
  // A 47-digit value checks that a long value reads back whole, and three writes in a row build
  // one [Config] section in the order written.
  const std::string area(47, '0');
  ASSERT_EQ(WritePrivateProfileString("Config", "Category1", "1", path_), std::nullopt);
  ASSERT_EQ(WritePrivateProfileString("Config", "Category2", "0", path_), std::nullopt);
  ASSERT_EQ(WritePrivateProfileString("Config", "Area", area, path_), std::nullopt);
  EXPECT_EQ(Contents(), "[Config]\r\nCategory1=1\r\nCategory2=0\r\nArea=" + area + "\r\n");
  EXPECT_EQ(GetPrivateProfileString("config", "category1", "", path_), "1");
  EXPECT_EQ(GetPrivateProfileString("Config", "Area", "", path_), area);
}

// The mode set before the write must survive it; masking st_mode with 07777 keeps only the
// permission, setuid, setgid and sticky bits.
TEST_F(IniProfileTest, RewriteKeepsTheFileMode) {
  Put("[Config]\nA=0\n");
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  ASSERT_EQ(WritePrivateProfileString("Config", "A", "1", path_), std::nullopt);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Root may write anywhere: the write is then tried by an ordinary user in a child process.
TEST_F(IniProfileTest, UnwritableFolderFailsWithReasonAndKeepsTheFile) {
  const std::string before = "; keep me\r\n[Config]\r\nA=0\r\n";
  Put(before);
  ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
  // Only the folder is made unwritable while the file stays 0644, so the refusal expected below
  // comes from making a new entry in the folder.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);

  // The child sends its failure reason back through this pipe, because gtest checks made in a
  // forked child do not reach the parent's results.
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    // As root the child switches to user and group 65534 so that the folder's mode applies to it;
    // setgid comes first because after setuid it would no longer be allowed.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const std::optional<Failure> failure = WritePrivateProfileString("Config", "A", "1", path_);
    const std::string reason = failure ? failure->reason : "";
    if (::write(pipe_fds[1], reason.data(), reason.size()) < 0) ::_exit(4);
    ::_exit(failure ? 1 : 0);
  }
  ::close(pipe_fds[1]);
  std::string reason;
  char buffer[256];
  // The loop ends when the child closes its end; the parent's own write end had to be closed
  // above, or read would never see end of file.
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) reason.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "1: write refused, 0: write succeeded, 3/4: set-up";
  EXPECT_EQ(reason, "Permission denied");
  // After the refusal the file keeps its bytes and the folder still holds just that one entry.
  EXPECT_EQ(Contents(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace quelmo
