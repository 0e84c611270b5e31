// Where the window keeps its settings file and its page file.
//
// A copy of the program in a folder its user may write to (a build tree, an unpacked folder) is
// portable: both files live beside the executable. An installed copy, or one in a folder the user
// cannot write to, keeps its settings in the user's configuration folder and its page file in a
// private folder made for each run; a settings file beside the executable then serves as the
// default until the user has one of their own.
#pragma once

#include <string>

namespace quelmo {

// What the decision rests on, gathered from the system (GatherPlaceFacts) or set by a test.
// Folders end in "/" when not empty; empty environment values mean unset.
struct PlaceFacts {
  std::string exeDir{};
  bool exeDirWritable = false;
  std::string installBinDir{};  // where an installed copy's executable lives
  std::string configHome{};     // $XDG_CONFIG_HOME
  std::string home{};           // $HOME
  std::string runtimeDir{};     // $XDG_RUNTIME_DIR
  std::string tempDir{};        // the temporary folder ($TMPDIR or /tmp)
};

enum class FileMode { kPortable, kPerUser };

struct FilePlaces {
  FileMode mode = FileMode::kPortable;
  std::string settingsPath;         // read, and written on close
  std::string defaultSettingsPath;  // read while settingsPath does not exist; empty when none
  // kPortable: the folder of the page file itself. kPerUser: the folder in which each run makes
  // a private folder for its page file.
  std::string pageFolder;
};

inline constexpr char kSettingsFileName[] = "qlm.ini";
inline constexpr char kPageFileName[] = "tmp.dat";

FilePlaces DecideFilePlaces(const PlaceFacts& facts);

// The user's own folder of this program: $XDG_CONFIG_HOME/quelmo/, else ~/.config/quelmo/.
std::string UserConfigFolder(const PlaceFacts& facts);

// The facts of this process; installBinDir is the compiled-in install folder of executables.
PlaceFacts GatherPlaceFacts(const std::string& installBinDir);

}  // namespace quelmo
