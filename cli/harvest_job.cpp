#include "cli/harvest_job.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/proxy_choice.h"
#include "common/site_base.h"
#include "platform/file_places.h"
#include "platform/files.h"
#include "platform/ini_profile.h"
#include "platform/profile_values.h"

namespace quelmo {
namespace {

constexpr size_t kMaxJobName = 100;
constexpr std::string_view kListEnd = ".csv";
constexpr std::string_view kGoneEnd = "_掲載終了.csv";
constexpr size_t kStampSize = 15;  // YYYYMMDD-HHMMSS

std::string Stamp(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  char text[kStampSize + 1];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

bool IsStamp(std::string_view text) {
  if (text.size() != kStampSize) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (i == 8 ? text[i] != '-' : !digit) return false;
  }
  return true;
}

Failure JobFailure(const std::string& path, std::string_view problem) {
  return Failure{"ジョブのファイル " + path + ": " + std::string(problem)};
}

// [Site] and [Config] as the window reads them; an option given beside --job keeps its value
// (--category and --pref cannot be given beside it).
std::optional<Failure> ReadConditions(const std::string& path, HarvestOptions& options) {
  const auto value = [&path](const char* section, const char* key) {
    return GetPrivateProfileString(section, key, "", path);
  };
  options.categories[0] = ProfileFlagTicked(value("Config", "Category1"));
  options.categories[1] = ProfileFlagTicked(value("Config", "Category2"));
  // One character a prefecture from 北海道 on; anything but "1" leaves it unticked.
  const std::string area = value("Config", "Area");
  for (size_t p = 0; p < options.prefectures.size() && p < area.size(); ++p) {
    options.prefectures[p] = area[p] == '1';
  }
  options.allPages = options.allPages || ProfileFlagTicked(value("Config", "AllPages"));
  const std::string site = value("Site", "BaseUrl");
  if (!options.siteGiven && !site.empty()) {
    const std::optional<std::string> base = NormalizeSiteBase(site);
    if (!base)
      return JobFailure(path, "[Site] BaseUrl が http または https のアドレスではありません");
    options.siteBase = *base;
  }
  // --proxy has no way to say "direct", so a direct choice means it was not given.
  const std::string proxy = value("Site", "Proxy");
  if (options.proxy.route == ProxyChoice::Route::kDirect && !proxy.empty()) {
    const Result<ProxyChoice> choice = ParseProxyChoice(proxy);
    if (!choice) return JobFailure(path, "[Site] Proxy: " + choice.failure().reason);
    options.proxy = *choice;
  }
  options.obeyRobotsTxt =
      options.obeyRobotsTxt && !ProfileFlagTicked(value("Site", "IgnoreRobots"));
  return std::nullopt;
}

// OutDir: an absolute folder, or one below the home folder written as "~/...".
Result<std::string> ReadOutDir(const std::string& path) {
  std::string folder = GetPrivateProfileString("Job", "OutDir", "", path);
  if (folder.starts_with("~/")) {
    const std::string home = GatherPlaceFacts({}).home;
    if (!home.empty()) folder = home + folder.substr(2);
  }
  if (!folder.starts_with("/")) {
    return JobFailure(path, "[Job] OutDir に出力先のフォルダを絶対パスで指定してください");
  }
  if (!folder.ends_with("/")) folder += '/';
  return folder;
}

struct JobFile {
  std::string path;
  bool gone = false;  // a gone file, else a list
};

// The lists and gone files of the job in outDir from before stamp, by their stamps in order.
std::map<std::string, std::vector<JobFile>> EarlierFiles(const std::string& outDir,
                                                         std::string_view name,
                                                         std::string_view stamp) {
  std::map<std::string, std::vector<JobFile>> files;
  const std::string prefix = std::string(name) + "_";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(outDir, error)) {
    const std::string file = entry.path().filename().string();
    if (!file.starts_with(prefix) || file.size() < prefix.size() + kStampSize) continue;
    const std::string fileStamp = file.substr(prefix.size(), kStampSize);
    const std::string_view rest = std::string_view(file).substr(prefix.size() + kStampSize);
    if (!IsStamp(fileStamp) || fileStamp >= stamp || (rest != kListEnd && rest != kGoneEnd)) {
      continue;
    }
    files[fileStamp].push_back({entry.path().string(), rest == kGoneEnd});
  }
  return files;
}

}  // namespace

bool IsJobName(std::string_view name) {
  if (name.empty() || name.size() > kMaxJobName || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

std::string JobFilePath(std::string_view name) {
  return UserConfigFolder(GatherPlaceFacts({})) + "jobs/" + std::string(name) + ".ini";
}

Result<std::optional<PreviousList>> JobListSoFar(const std::string& outDir, std::string_view name,
                                                 std::string_view stamp) {
  std::optional<PreviousList> list;
  std::unordered_map<std::string, size_t> place;  // a shop's key -> its place in list
  for (const auto& [fileStamp, files] : EarlierFiles(outDir, name, stamp)) {
    // A run's gone rows were judged against the list before that run's new shops.
    for (const bool gone : {true, false}) {
      for (const JobFile& file : files) {
        if (file.gone != gone) continue;
        Result<PreviousList> read = ReadPreviousList(file.path);
        if (!read) return read.failure();
        if (!list) list = PreviousList{read->encoding, {}};
        if (read->encoding != list->encoding) {
          return Failure{"ジョブの一覧の文字コードがほかの一覧と違います: " + file.path};
        }
        for (PreviousShop& shop : read->shops) {
          const auto found = place.find(shop.key);
          if (gone) {
            if (found != place.end()) list->shops[found->second].key.clear();
          } else if (found != place.end() && !shop.key.empty()) {
            list->shops[found->second] = std::move(shop);
          } else {
            if (!shop.key.empty()) place[shop.key] = list->shops.size();
            list->shops.push_back(std::move(shop));
          }
        }
      }
    }
  }
  if (list) {
    // Shops taken out were marked by an empty key; rows without an address never had one.
    std::erase_if(list->shops, [&place](const PreviousShop& shop) { return shop.key.empty(); });
  }
  return list;
}

Result<JobRun> PrepareJobRun(std::time_t now, HarvestOptions& options) {
  const std::string path = JobFilePath(options.jobName);
  if (!FileExists(path)) return Failure{"ジョブのファイルがありません: " + path};
  if (std::optional<Failure> failure = ReadConditions(path, options)) return *failure;
  Result<std::string> outDir = ReadOutDir(path);
  if (!outDir) return outDir.failure();
  const std::string stamp = Stamp(now);
  const std::string base = *outDir + options.jobName + "_" + stamp;
  options.outputPath = base + std::string(kListEnd);
  // A run started in the same second as an earlier one would write over that run's list.
  for (const std::string_view end : {kListEnd, kGoneEnd}) {
    if (FileExists(base + std::string(end))) {
      return Failure{"この時刻のジョブの一覧がすでにあります（同じ秒に2回実行されました）: " +
                     base + std::string(end)};
    }
  }
  if (std::optional<std::string> problem = CheckRunOptions(options)) {
    return JobFailure(path, *problem);
  }

  JobRun run{*outDir, std::nullopt};
  if (ProfileFlagTicked(GetPrivateProfileString("Job", "NewOnly", "0", path))) {
    Result<std::optional<PreviousList>> soFar = JobListSoFar(*outDir, options.jobName, stamp);
    if (!soFar) return soFar.failure();
    run.since = std::move(*soFar);
    if (run.since) options.gonePath = base + std::string(kGoneEnd);
  }
  return run;
}

}  // namespace quelmo
