// The harvest worker: one per run, on its own thread, created suspended and started by its
// host.
//
// Ownership: the host owns the worker and outlives it. Destroying the worker asks it to stop
// and joins its thread, so no thread outlives its worker. Two rules keep that from blocking:
// - never destroy the worker (nor call WaitFor) inside one of its steps, the end notice
//   included: the worker is waiting for that step to return. Destroy it afterwards (the next
//   turn of the host's event loop, or after WaitFor in a host without one);
// - a host that destroys a worker whose end notice has not yet come (the program is closing
//   during a run) must first make Synchronize stop waiting for its own thread, since that
//   thread will be busy joining.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "common/page_fetcher.h"
#include "common/page_lines.h"
#include "common/robots_rules.h"
#include "common/stop_signal.h"
#include "harvest/fetch_report.h"
#include "harvest/gone_shops.h"
#include "harvest/harvest_host.h"
#include "harvest/pause.h"
#include "harvest/resume_file.h"
#include "harvest/run_conditions.h"
#include "harvest/run_end.h"
#include "harvest/run_state.h"

namespace quelmo {

class TMyThread {
 public:
  // The host, fetcher, pause and report (optional) must outlive the worker.
  TMyThread(RunConditions conditions, HarvestHost& host, PageFetcher& fetcher, Pause& pause,
            FetchReport* report = nullptr);
  ~TMyThread();  // asks the run to stop, then joins the thread if it was started
  TMyThread(const TMyThread&) = delete;
  TMyThread& operator=(const TMyThread&) = delete;

  void Start();      // runs Execute on a new thread; a second call does nothing
  void Terminate();  // any thread: the run stops at once, even inside a fetch or a pause
  bool Terminated() const { return termination_.Raised(); }
  void WaitFor();  // joins; the end notice must not be waiting on the caller's thread

 private:
  void Execute();
  void RunHarvest();
  bool OpenOutput();  // false (with the failure noted) when the output cannot be written
  void VisitListing(size_t category, size_t prefecture);
  void WalkListing(const std::string& address);
  bool TakeShopsOnPage(const PageLines& lines, std::optional<std::set<std::string>>& shopsTaken);
  void NoteLinkedShops(const PageLines& lines);
  void VisitShop(const std::string& path);
  void ExtractShopDetail(const std::string& path);
  void EndListChanges();
  std::optional<std::string> ShopDetailPath(std::string_view line) const;

  void InitProgress();
  void StepProgress();
  void UpdateStatus();
  void NotifyFinished();

  // Reads the site's robots.txt before the run's first page: its rules and Crawl-delay hold for
  // the rest of the run. false when the run ends here: the site gave no usable answer for it
  // (the run ends as site unreachable), or the run is stopping.
  bool ReadRobotsTxt();
  // Whether a page that arrived whole is the kind of page it was asked for.
  using PageCheck = bool (*)(const PageLines& lines);
  // Fetches url into the page file (asking again while a failure may pass), pauses, and reads
  // the page back. A page that did not end ok, that understood refuses, or that robots.txt
  // disallows (not fetched), reads as an empty page.
  PageLines FetchPage(const std::string& url, PageCheck understood);
  // Fetches fetch.url into the page file, asking again while a failure may pass, and fills in
  // how it ended. false when the page file failed (the run is stopping).
  bool FetchToPageFile(PageFetch& fetch);
  void NoteFetch(const PageFetch& fetch);
  bool WriteCsvLine(const std::string& line);  // false (and the run stops) when it fails
  void ReplaceCsvLine(std::size_t index, const std::string& line);  // the run stops on failure
  bool CutTornRow();  // false (and the run stops) when it fails
  void FailFile(const std::string& path, const std::string& reason);
  // The page in hand cannot be finished: the user stopped the run or a file broke.
  bool Interrupted() const {
    return Terminated() || end_.fileFailure.has_value() || end_.unexpectedError.has_value();
  }
  // No further page is asked for: interrupted, the site was given up on, or the file to go on
  // with is of other conditions.
  bool StopRequested() const { return Interrupted() || end_.gaveUp || end_.foreignFile; }
  bool SiteUnreachable() const;
  bool SiteUnreadable() const;

  RunConditions conditions_;
  HarvestHost& host_;
  PageFetcher& fetcher_;
  Pause& pause_;
  FetchReport* report_;
  StopSignal termination_;
  RunState state_;
  VisitReplay replay_;                        // the rows a resumed run finds in its file
  std::optional<std::uintmax_t> tornRowCut_;  // a resumed file's size once its torn row is cut
  RobotsRules robots_;  // everything allowed until the site's robots.txt says otherwise
  std::unordered_set<std::string> known_;    // the shops (ShopKey) of the previous list
  std::unordered_set<std::string> visited_;  // the shops visited so far, when each goes once
  ListingsWalked walked_;                    // for a run given a previous list
  int shopRows_ = 0;                         // the rows the output holds
  RunEnd end_;
  int fetchesMade_ = 0;
  std::chrono::milliseconds fetchTime_{0};  // of all fetches made
  bool siteAnswered_ = false;               // some fetch got an answer from a working site
  int listingsRead_ = 0;                    // listings whose first page was fetched and understood
  int failuresInARow_ = 0;                  // failed pages since the last one that ended ok
  std::thread thread_;
  bool started_ = false;
};

}  // namespace quelmo
