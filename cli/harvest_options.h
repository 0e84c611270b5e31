// The command line of quelmo-harvest: what a run is asked to do, and the usage text.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/proxy_choice.h"
#include "harvest/catalog.h"
#include "harvest/previous_list.h"
#include "harvest/resume_file.h"
#include "harvest/run_conditions.h"

namespace quelmo {

struct HarvestOptions {
  std::string outputPath;
  std::array<bool, kCategories.size()> categories{};        // index 0 is category 1
  std::array<bool, kPrefectureNames.size()> prefectures{};  // index 0 is code 1
  std::string siteBase;                                     // normalized
  bool siteGiven = false;                                   // by --site
  std::chrono::milliseconds pause = kPauseAfterFetch;       // below 1000 only for a loopback site
  int giveUpAfter = kGiveUpAfter;                           // failed pages in a row; 0 = never
  bool allPages = false;
  bool resume = false;
  CsvEncoding encoding = CsvEncoding::kCp932;
  std::string reportPath;  // one JSON line per page fetch; empty for none
  bool unique = false;
  std::string sincePath;  // the list of an earlier run; empty for none
  std::string gonePath;   // where the rows of the shops that left go; empty for nowhere
  std::string jobName;    // the conditions come from this job's file; empty for none
  ProxyChoice proxy;      // direct unless --proxy names another way
  bool obeyRobotsTxt = true;
};

struct ParsedCommandLine {
  enum class Kind { kRun, kHelp, kVersion, kUsageError };
  Kind kind = Kind::kUsageError;
  HarvestOptions options;  // meaningful for kRun
  std::string error;       // one line, UTF-8, for kUsageError
};

// args excludes the program name. Parsed with getopt_long: "--name value" and "--name=value",
// and a long name may be shortened while it stays unambiguous.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

const std::string& UsageText();

// The checks of the options together, in the same order as the window's start button: one line
// for the user (UTF-8) when they do not make a run.
std::optional<std::string> CheckRunOptions(const HarvestOptions& options);

// The part of those checks that keeps the run's files apart (one of them named twice would be
// overwritten by the other), made again once the output exists: a name that links to where the
// output was made resolves only then.
std::optional<std::string> CheckFilesApart(const HarvestOptions& options);

// The conditions the window would hand its worker for the same choice: captions and names in code
// page 932, exactly as the window's controls give them. resume: the output file's rows as read
// for --resume; since: the list read for --since (or a job's list so far).
RunConditions BuildRunConditions(const HarvestOptions& options, std::string tempFilePath,
                                 std::optional<ResumePoint> resume,
                                 std::optional<PreviousList> since);

}  // namespace quelmo
