#include <string>
#include <utility>
#include <vector>

#include "harvest/catalog.h"
#include "harvest/csv_format.h"
#include "harvest/my_thread.h"
#include "harvest/text_cleanup.h"

namespace quelmo {

// Creates the CSV file and visits every ticked prefecture of category 1, then of category 2.
void TMyThread::RunHarvest() {
  state_.TempFileName = conditions_.tempFilePath;
  if (conditions_.since) {
    for (const PreviousShop& shop : conditions_.since->shops) {
      if (!shop.key.empty()) known_.insert(shop.key);
    }
  }
  if (!OpenOutput()) return;
  if (conditions_.resume || WriteCsvLine(CsvHeaderLine(conditions_.encoding))) {
    int categoriesTicked = 0;
    for (const CategoryChoice& category : conditions_.categories) {
      if (category.ticked) ++categoriesTicked;
    }
    std::vector<size_t> prefectures;
    for (size_t i = 0; i < conditions_.prefectures.size(); ++i) {
      if (conditions_.prefectures[i].ticked) prefectures.push_back(i);
    }

    if (categoriesTicked > 0 && !prefectures.empty() &&
        (!conditions_.obeyRobotsTxt || ReadRobotsTxt())) {
      state_.TotalSteps = static_cast<int>(prefectures.size()) * categoriesTicked;
      host_.Synchronize([this] { InitProgress(); });
      for (size_t c = 0; c < conditions_.categories.size(); ++c) {
        if (!conditions_.categories[c].ticked || StopRequested()) continue;
        for (size_t prefecture : prefectures) {
          if (StopRequested()) break;
          VisitListing(c, prefecture);
        }
      }
    }
    if (conditions_.since) EndListChanges();
  }
  if (const std::optional<Failure> failure = state_.CsvFile.Close()) {
    FailFile(conditions_.outputPath, failure->reason);
  }
}

// Takes the CSV file (unless the host has) and empties it, or keeps the rows that an earlier run
// of these conditions left, to go on after them.
bool TMyThread::OpenOutput() {
  const std::string& path = conditions_.outputPath;
  state_.CsvFile = std::move(conditions_.output);
  if (!state_.CsvFile.IsOpen()) {
    const std::optional<OutputRefusal> refusal = state_.CsvFile.Take(
        path, conditions_.resume ? CsvWriter::Missing::kRefuse : CsvWriter::Missing::kCreate);
    if (refusal) {
      FailFile(path, refusal->failure.reason);
      return false;
    }
  }
  if (conditions_.resume) {
    // Nothing in the file changes until the first visit shows it is of these conditions.
    tornRowCut_ = conditions_.resume->wholeLinesSize;
    // The replay takes the rows over: nothing else reads them.
    replay_ = VisitReplay(std::move(*conditions_.resume));
    return true;
  }
  const std::optional<Failure> failure = state_.CsvFile.StartOver();
  if (!failure) return true;
  FailFile(path, failure->reason);
  return false;
}

void TMyThread::VisitListing(size_t category, size_t prefecture) {
  host_.Synchronize([this] { StepProgress(); });
  state_.CategoryName = TrimText(conditions_.categories[category].caption);
  state_.StatusText =
      state_.CategoryName + " - " + TrimText(conditions_.prefectures[prefecture].name);
  WalkListing(conditions_.siteBase + std::string(kCategories[category].listingPath) +
              std::to_string(prefecture + 1) + "/");
  // Taking every shop the listing announces means every page up to there was read whole: a
  // failed page reads as one without shops and ends the walk short of the count.
  if (state_.ShopCount > 0 && state_.ShopsDone >= state_.ShopCount) {
    walked_.WalkedToTheEnd(category, prefecture);
  }
}

}  // namespace quelmo
