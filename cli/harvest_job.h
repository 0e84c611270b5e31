// A job: a harvest that runs without a person (a systemd timer), its conditions in the job file
// <config>/quelmo/jobs/NAME.ini: the window's [Site] BaseUrl and [Config] (Category1, Category2,
// Area, AllPages), and [Job] with OutDir, where each run writes a list of its own
// (NAME_YYYYMMDD-HHMMSS.csv, local time), and NewOnly: 1 lists only the shops that are new since
// the job's earlier runs and writes the rows of those that left beside it
// (NAME_YYYYMMDD-HHMMSS_掲載終了.csv), when any left.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "cli/harvest_options.h"
#include "harvest/previous_list.h"
#include "platform/failure.h"

namespace quelmo {

// Letters, digits, "-", "_" and "." (not first), at most 100: the name becomes a file name.
bool IsJobName(std::string_view name);

// The job file of name in the user's configuration folder.
std::string JobFilePath(std::string_view name);

struct JobRun {
  std::string outDir;                 // ends in "/"
  std::optional<PreviousList> since;  // NewOnly after a first run: the job's list so far
};

// Makes options the run of the job options.jobName, started at now: the conditions of its file
// (options given beside --job keep their values: --site over BaseUrl, --proxy over Proxy,
// --all-pages with AllPages, --ignore-robots with IgnoreRobots), the list to write and, for
// NewOnly, where the gone rows go. The failure's reason is a message naming the file at fault.
Result<JobRun> PrepareJobRun(std::time_t now, HarvestOptions& options);

// The job's list as its runs before stamp left it: the rows of all its lists, each shop once in
// the place it was first listed with its latest row, less the shops that a gone file of a later
// run took out. nullopt before the first run. Every list must be in one encoding.
Result<std::optional<PreviousList>> JobListSoFar(const std::string& outDir, std::string_view name,
                                                 std::string_view stamp);

}  // namespace quelmo
