// A snapshot of what the user chose, taken by the host when a run starts.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "harvest/csv_encoding.h"
#include "harvest/csv_file.h"
#include "harvest/previous_list.h"
#include "harvest/resume_file.h"

namespace quelmo {

// The pause after every fetch, so the site sees one request a second at most.
inline constexpr std::chrono::milliseconds kPauseAfterFetch{1000};
// Failed pages in a row (after their retries) after which a run gives the site up.
inline constexpr int kGiveUpAfter = 10;

struct CategoryChoice {
  std::string caption;  // code page 932, as the check box shows it
  bool ticked = false;
};

struct PrefectureChoice {
  std::string name;  // code page 932, as the list row shows it
  bool ticked = false;
};

struct RunConditions {
  std::array<CategoryChoice, 2> categories;
  std::vector<PrefectureChoice> prefectures;  // row i is prefecture code i + 1
  std::string outputPath;                     // the CSV file (a native path)
  std::string siteBase;                       // normalized: http(s), no trailing "/"
  std::string tempFilePath;  // where each page is fetched to; removed at the end of the run
  std::chrono::milliseconds pauseAfterFetch = kPauseAfterFetch;
  int giveUpAfter = kGiveUpAfter;  // 0: never give up
  bool allPages = false;           // follow each listing's next-page links, not just its first page
  // Read the site's robots.txt before the first page and fetch only what it allows, pausing at
  // least its Crawl-delay. Off only when the user takes that on (a site of their own).
  bool obeyRobotsTxt = true;
  // The rows outputPath already holds, as the host read them when it decided to go on: the run
  // keeps them and goes on after them. Empty: the run starts a new file.
  std::optional<ResumePoint> resume;
  // The output file as the host took it (open and locked, not a byte changed yet), so that a
  // second run on it is refused before anything else happens. Left closed, the run takes it.
  CsvWriter output;
  CsvEncoding encoding = CsvEncoding::kCp932;
  bool unique = false;  // each shop visited and written once, however often it is linked
  // The list an earlier run wrote, as the host read it: only the shops it lacks are visited
  // (each once), and the run tells which of its shops have left the site. Empty: every shop.
  std::optional<PreviousList> since;
  // Where the rows of since whose shops have left go, under since's header; empty for
  // nowhere. Written at the end of the run; with goneFileOnlyWhenAny only when a shop left.
  std::string gonePath;
  bool goneFileOnlyWhenAny = false;
};

// Every category and prefecture of the catalog, nothing ticked, texts as the window shows
// them: the start of a snapshot for a host without controls of its own.
RunConditions CatalogConditions();

}  // namespace quelmo
