/*
 * Reads and writes the search conditions in an INI-style profile file through
 * GetPrivateProfileString and WritePrivateProfileString. SettingsReadPath picks the file to read,
 * and LoadSearchSettings turns that file into a SearchSettings sized to the window's list.
 * SaveSearchSettings first makes sure the per-user folder and file exist, seeding the file from
 * the default, and then writes the [Config] keys one by one. Loading and saving share the section
 * names and the "1"/"0" encoding, while [Site] is only ever read.
 */
#include "app/search_settings.h"

#include <filesystem>
#include <utility>

#include "platform/files.h"
#include "platform/ini_profile.h"
#include "platform/profile_values.h"
#include "platform/replace_file.h"

namespace quelmo {
namespace {

constexpr char kConfigSection[] = "Config";
constexpr char kSiteSection[] = "Site";

// The folder of the user's settings file, made private to them when it is new.
std::optional<SettingsWriteFailure> MakeSettingsFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // A folder that already exists is used as it is, and its permissions are left untouched.
  if (std::filesystem::is_directory(folder, error)) return std::nullopt;
  if (!std::filesystem::create_directories(folder, error) && error) {
    return SettingsWriteFailure{folder.string(), error.message()};
  }
  // Replacing the permissions with owner_all leaves a new folder readable only by its owner; a
  // failure here is not reported and the folder is still used.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
  return std::nullopt;
}

// A default that cannot be read is not copied: the user's file, once made, would hide for good
// whatever the default holds (a [Site] address). Nothing is written then, and the next save
// tries again.
std::optional<SettingsWriteFailure> SeedFromDefault(const FilePlaces& places) {
  // Seeding happens only while the user's file is missing and a default exists; after the first
  // successful save the user's file is read instead, so nothing is copied again.
  if (SettingsReadPath(places) != places.defaultSettingsPath) return std::nullopt;
  const Result<std::string> bytes = ReadWholeFile(places.defaultSettingsPath, MissingFile::kFails);
  if (!bytes) {
    return SettingsWriteFailure{places.settingsPath,
                                places.defaultSettingsPath + ": " + bytes.failure().reason};
  }
  // The default's bytes go in before any key is written, so the writes below change that content
  // instead of starting an empty file.
  if (std::optional<Failure> failure = ReplaceFileContents(places.settingsPath, *bytes)) {
    return SettingsWriteFailure{places.settingsPath, failure->reason};
  }
  return std::nullopt;
}

}  // namespace

std::string SettingsReadPath(const FilePlaces& places) {
  // An empty default path means there is no default; once the user's file exists it wins, even if
  // it is empty.
  if (!places.defaultSettingsPath.empty() && !FileExists(places.settingsPath) &&
      FileExists(places.defaultSettingsPath)) {
    return places.defaultSettingsPath;
  }
  return places.settingsPath;
}

std::optional<SearchSettings> LoadSearchSettings(const std::string& path, int rowCount) {
  // With no file the caller gets nullopt and keeps the state its widgets already have.
  if (!FileExists(path)) return std::nullopt;
  const auto ticked = [&path](const char* section, const char* key) {
    // An absent key reads as "0", which counts as unticked; "1", "+1" and "0x1" count as ticked.
    return ProfileFlagTicked(GetPrivateProfileString(section, key, "0", path));
  };
  SearchSettings settings;
  settings.category1 = ticked(kConfigSection, "Category1");
  settings.category2 = ticked(kConfigSection, "Category2");
  // Characters past the last row are ignored; anything but "1" leaves a row unticked.
  const std::string area = GetPrivateProfileString(kConfigSection, "Area", "", path);
  // The row count always comes from the list, not the file: with 47 rows and Area "101", rows 0
  // and 2 are ticked and rows 1 and 3 to 46 are not.
  settings.rows.assign(static_cast<size_t>(rowCount), false);
  for (size_t row = 0; row < settings.rows.size() && row < area.size(); ++row) {
    settings.rows[row] = area[row] == '1';
  }
  settings.allPages = ticked(kConfigSection, "AllPages");
  settings.newOnly = ticked(kConfigSection, "NewOnly");
  settings.site.baseUrl = GetPrivateProfileString(kSiteSection, "BaseUrl", "", path);
  settings.site.proxy = GetPrivateProfileString(kSiteSection, "Proxy", "", path);
  settings.site.ignoreRobots = ticked(kSiteSection, "IgnoreRobots");
  return settings;
}

std::optional<SettingsWriteFailure> SaveSearchSettings(const SearchSettings& settings,
                                                       const FilePlaces& places) {
  const std::filesystem::path folder = std::filesystem::path(places.settingsPath).parent_path();
  // In portable mode the settings sit beside the program, so no folder is made; a missing folder
  // returns success without writing anything.
  if (places.mode == FileMode::kPortable) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  } else {
    if (auto failure = MakeSettingsFolder(folder)) return failure;
    if (auto failure = SeedFromDefault(places)) return failure;
  }
  std::string area;
  // One character per row in list order, so {true, false, true} becomes "101", the form
  // LoadSearchSettings reads back.
  for (const bool ticked : settings.rows) area += ticked ? '1' : '0';
  std::vector<std::pair<const char*, std::string>> values{
      {"Category1", settings.category1 ? "1" : "0"},
      {"Category2", settings.category2 ? "1" : "0"},
      {"Area", area}};
  for (const auto& [key, ticked] :
       {std::pair{"AllPages", settings.allPages}, std::pair{"NewOnly", settings.newOnly}}) {
    // Here a key that is unticked and absent from the file stays absent, while one already present
    // is overwritten with "0".
    if (ticked || !GetPrivateProfileString(kConfigSection, key, "", places.settingsPath).empty()) {
      values.emplace_back(key, ticked ? "1" : "0");
    }
  }
  // The keys are written in this order: Category1, Category2, Area, then AllPages and NewOnly when
  // they were kept.
  for (const auto& [key, value] : values) {
    // The keys after a failing one are not written.
    if (std::optional<Failure> failure =
            WritePrivateProfileString(kConfigSection, key, value, places.settingsPath)) {
      return SettingsWriteFailure{places.settingsPath, failure->reason};
    }
  }
  return std::nullopt;
}

}  // namespace quelmo
