// The search conditions as the settings file "qlm.ini" keeps them between starts: section
// [Config], keys Category1 and Category2 ("1"/"0"), Area (one "1"/"0" per prefecture row) and
// AllPages ("1"/"0", every page of a listing; absent reads as "0") and NewOnly ("1"/"0", only the
// shops a previous file lacks; absent reads as "0"). Beside them, and only read, section [Site]:
// BaseUrl (another address of the site), Proxy (how to reach it) and IgnoreRobots (a tick: the
// site's robots.txt is not obeyed).
// Plain values and files, no window: the window shows what LoadSearchSettings gives and hands
// SaveSearchSettings what it shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_places.h"

namespace quelmo {

// [Site], as the file holds it and never saved: BaseUrl and Proxy empty when absent.
struct SiteSettings {
  std::string baseUrl{};
  std::string proxy{};
  bool ignoreRobots = false;
};

struct SearchSettings {
  bool category1 = false;
  bool category2 = false;
  std::vector<bool> rows;  // one tick per prefecture row, in list order
  bool allPages = false;
  bool newOnly = false;
  SiteSettings site{};
};

// The file the settings are read from: the user's own, else the default beside the program.
std::string SettingsReadPath(const FilePlaces& places);

// The settings of the file at path for a list of rowCount rows; nullopt when there is no file.
std::optional<SearchSettings> LoadSearchSettings(const std::string& path, int rowCount);

struct SettingsWriteFailure {
  std::string path;
  std::string reason;  // the system's words
};

// Writes the values into places.settingsPath, leaving every other line of the file alone.
// AllPages and NewOnly are each written once ticked (or in the file already), so a user who
// never ticks them keeps the file as it always was.
// A per-user file is created at the first save, from the default file when there is one, so a
// site address set there is kept. In portable mode nothing is written when the program's folder
// is gone.
std::optional<SettingsWriteFailure> SaveSearchSettings(const SearchSettings& settings,
                                                       const FilePlaces& places);

}  // namespace quelmo
