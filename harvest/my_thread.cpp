#include "harvest/my_thread.h"

#include <exception>
#include <utility>

#include "common/page_lines.h"
#include "common/site_link.h"
#include "harvest/polite_retry.h"
#include "harvest/robots_policy.h"
#include "platform/files.h"

namespace quelmo {

TMyThread::TMyThread(RunConditions conditions, HarvestHost& host, PageFetcher& fetcher,
                     Pause& pause, FetchReport* report)
    : conditions_(std::move(conditions)),
      host_(host),
      fetcher_(fetcher),
      pause_(pause),
      report_(report) {}

TMyThread::~TMyThread() {
  Terminate();
  WaitFor();
}

void TMyThread::Start() {
  if (started_) return;
  started_ = true;
  thread_ = std::thread([this] { Execute(); });
}

void TMyThread::Terminate() { termination_.Raise(); }

void TMyThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void TMyThread::Execute() {
  try {
    RunHarvest();
  } catch (const std::exception& e) {
    // Whatever went wrong, the host must still get its end notice; the file keeps its rows.
    state_.CsvFile.Close();
    end_.unexpectedError = e.what();
  }
  DeleteFileAt(state_.TempFileName);
  if (SiteUnreachable()) {
    end_.result = HarvestResult::kSiteUnreachable;
  } else if (SiteUnreadable()) {
    end_.result = HarvestResult::kSiteUnreadable;
  }
  Terminate();
  host_.Synchronize([this] { NotifyFinished(); });
  // Nothing of this object may be touched from here: the host may destroy it at once.
}

// Nothing written, and every page was refused, failed on the server or got no answer at all:
// the site (or the network) is down. A missing page is an answer from a working site.
bool TMyThread::SiteUnreachable() const {
  return !StopRequested() && end_.result == HarvestResult::kNothingFound && fetchesMade_ > 0 &&
         !siteAnswered_;
}

// The site answers, but no listing it gave looked like one: it is down for maintenance, blocks
// us, or was rebuilt. Pages that do not look like the site's must not pass for "nothing found".
// Listings that robots.txt keeps us from were never seen, so they say nothing of the site. A
// run's first page fetched is a listing's first page: some fetch means some listing was asked.
bool TMyThread::SiteUnreadable() const {
  return !StopRequested() && end_.result == HarvestResult::kNothingFound && fetchesMade_ > 0 &&
         listingsRead_ == 0;
}

bool TMyThread::ReadRobotsTxt() {
  // At the root of the site's host, wherever the base address points.
  const std::optional<SiteLink> robots = ResolveSiteLink(conditions_.siteBase + "/", "/robots.txt");
  PageFetch fetch{robots ? robots->address : conditions_.siteBase + "/robots.txt"};
  if (!FetchToPageFile(fetch)) return false;
  if (report_) report_->Record(fetch);
  if (fetch.outcome == PageOutcome::kStopped) return false;
  switch (MeaningOfRobotsTxt(fetch.outcome, fetch.status)) {
    case RobotsTxtAnswer::kRules: {
      const Result<std::string> body = ReadWholeFile(state_.TempFileName, MissingFile::kFails);
      if (!body) {
        FailFile(state_.TempFileName, body.failure().reason);
        return false;
      }
      robots_ = RobotsRules::Parse(std::string_view(*body).substr(0, kRobotsTxtReadBytes),
                                   ProductToken(kFetcherUserAgent));
      // From here on the run's pause (after robots.txt itself too) honours the Crawl-delay.
      conditions_.pauseAfterFetch = PauseUnderRules(conditions_.pauseAfterFetch, robots_);
      break;
    }
    case RobotsTxtAnswer::kEverythingAllowed:
      break;
    case RobotsTxtAnswer::kSiteUnreachable:
      end_.failedPages.push_back(fetch);
      end_.result = HarvestResult::kSiteUnreachable;
      return false;
  }
  pause_.Wait(conditions_.pauseAfterFetch, termination_);
  return !Terminated();
}

PageLines TMyThread::FetchPage(const std::string& url, PageCheck understood) {
  PageFetch fetch{url};
  const std::optional<SiteLink> page = ResolveSiteLink(url, url);
  if (page && !robots_.Allowed(page->pathAndQuery)) {
    fetch.outcome = PageOutcome::kDisallowed;  // nothing fetched, so no pause either
    NoteFetch(fetch);
    return {};
  }
  if (!FetchToPageFile(fetch)) return {};
  PageLines lines;
  if (fetch.outcome == PageOutcome::kOk) {
    lines = ReadPageLines(state_.TempFileName);
    if (!understood(lines)) {
      fetch.outcome = PageOutcome::kNotUnderstood;
      lines = {};
    }
  }
  NoteFetch(fetch);
  if (fetch.outcome == PageOutcome::kStopped || end_.gaveUp) return {};
  pause_.Wait(conditions_.pauseAfterFetch, termination_);
  return lines;
}

bool TMyThread::FetchToPageFile(PageFetch& fetch) {
  FetchOutcome outcome;
  bool timedOut = false;  // some fetch of this page ran into a time bound
  for (;;) {
    outcome = fetcher_.Fetch(fetch.url, state_.TempFileName, termination_);
    fetch.elapsed += outcome.elapsed;
    if (outcome.pageFileFailed) {
      // No page can be read any more; go on and every listing would look empty.
      FailFile(state_.TempFileName, outcome.reason);
      return false;
    }
    const std::optional<std::chrono::milliseconds> wait =
        RetryWait(outcome, fetch.retries, timedOut, conditions_.pauseAfterFetch);
    timedOut = timedOut || outcome.timedOut;
    if (!wait) break;
    pause_.Wait(*wait, termination_);
    if (Terminated()) {
      outcome.outcome = PageOutcome::kStopped;
      break;
    }
    ++fetch.retries;
  }
  fetch.outcome = outcome.outcome;
  fetch.status = outcome.status;
  fetch.bytes = outcome.bodyBytes;
  return true;
}

void TMyThread::NoteFetch(const PageFetch& fetch) {
  if (fetch.outcome != PageOutcome::kDisallowed) ++fetchesMade_;
  fetchTime_ += fetch.elapsed;
  switch (fetch.outcome) {
    case PageOutcome::kOk:
      siteAnswered_ = true;
      failuresInARow_ = 0;
      break;
    case PageOutcome::kStopped:
      break;
    case PageOutcome::kNotFound:
    case PageOutcome::kCutShort:
    case PageOutcome::kNotUnderstood:
      siteAnswered_ = true;
      [[fallthrough]];
    case PageOutcome::kRefused:
    case PageOutcome::kServerError:
    case PageOutcome::kNoResponse:
    case PageOutcome::kDisallowed:
      end_.failedPages.push_back(fetch);
      // A site that refuses page after page is not hammered for hours: the run stops here,
      // and the file can be gone on with later.
      if (++failuresInARow_ == conditions_.giveUpAfter) end_.gaveUp = true;
      break;
  }
  if (report_) report_->Record(fetch);
}

bool TMyThread::WriteCsvLine(const std::string& line) {
  const std::optional<Failure> failure = state_.CsvFile.WriteLine(line, termination_);
  // A stop that cut a wait for the output short is no failure of the file.
  if (failure && !Terminated()) FailFile(conditions_.outputPath, failure->reason);
  return !failure;
}

void TMyThread::ReplaceCsvLine(std::size_t index, const std::string& line) {
  if (const std::optional<Failure> failure = state_.CsvFile.ReplaceLine(index, line)) {
    FailFile(conditions_.outputPath, failure->reason);
  }
}

// A resumed file loses its torn last row once the first visit has shown that the file is of
// these conditions, before anything is written.
bool TMyThread::CutTornRow() {
  if (!tornRowCut_) return true;
  const std::optional<Failure> failure = state_.CsvFile.CutAfter(*tornRowCut_);
  tornRowCut_.reset();
  if (failure) FailFile(conditions_.outputPath, failure->reason);
  return !failure;
}

void TMyThread::FailFile(const std::string& path, const std::string& reason) {
  if (!end_.fileFailure) end_.fileFailure = FileFailure{path, reason};
}

void TMyThread::InitProgress() { host_.InitProgress(state_.TotalSteps); }

void TMyThread::StepProgress() { host_.StepProgress(); }

void TMyThread::UpdateStatus() {
  host_.UpdateStatus({state_.StatusText, state_.ShopsDone, state_.ShopCount, state_.FirstPageShops,
                      fetchesMade_, fetchTime_, conditions_.pauseAfterFetch});
}

void TMyThread::NotifyFinished() { host_.NotifyFinished(end_); }

}  // namespace quelmo
