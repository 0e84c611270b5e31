#include "harvest/my_thread.h"

#include <exception>
#include <utility>

#include "common/page_lines.h"
#include "platform/files.h"

namespace quelmo {

TMyThread::TMyThread(RunConditions conditions, HarvestHost& host, SharedRunFlags& flags,
                     PageFetcher& fetcher, Pause& pause)
    : conditions_(std::move(conditions)),
      host_(host),
      flags_(flags),
      fetcher_(fetcher),
      pause_(pause) {}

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
  flags_.FRunning = 1;
  flags_.FHarvestResult = 0;
  try {
    RunHarvest();
  } catch (const std::exception& e) {
    // Whatever went wrong, the host must still get its end notice; the file keeps its rows.
    state_.CsvFile.Close();
    if (!outputFailure_) outputFailure_ = OutputFailure{conditions_.outputPath, e.what()};
  }
  DeleteFileAt(state_.TempFileName);
  if (SiteUnreachable()) flags_.FHarvestResult = 9;
  flags_.FRunning = 0;
  Terminate();
  host_.Synchronize([this] { NotifyFinished(); });
  // Nothing of this object may be touched from here: the host may destroy it at once.
}

// Nothing written and not a single page answered: the site (or the network) is down.
bool TMyThread::SiteUnreachable() const {
  return !Terminated() && !outputFailure_ && flags_.FHarvestResult == 0 && fetchesMade_ > 0 &&
         responsesGot_ == 0;
}

std::vector<std::string> TMyThread::FetchPage(const std::string& url) {
  ++fetchesMade_;
  const FetchOutcome outcome = fetcher_.Fetch(url, state_.TempFileName);
  if (outcome.gotResponse) ++responsesGot_;
  if (outcome.PageFileFailed()) {
    // No page can be read any more; go on and every listing would look empty.
    outputFailure_ = OutputFailure{state_.TempFileName, outcome.reason};
    return {};
  }
  pause_.Wait(kPauseAfterFetch, termination_);
  if (!outcome.gotResponse) return {};
  return ReadPageLines(state_.TempFileName);
}

bool TMyThread::WriteCsvLine(const std::string& line) {
  if (state_.CsvFile.WriteLine(line)) return true;
  outputFailure_ = OutputFailure{conditions_.outputPath, state_.CsvFile.error()};
  return false;
}

void TMyThread::InitProgress() { host_.InitProgress(state_.TotalSteps); }

void TMyThread::StepProgress() { host_.StepProgress(); }

void TMyThread::UpdateStatus() {
  host_.UpdateStatus(StatusLine(state_.StatusText, state_.ShopsDone, state_.ShopCount));
}

void TMyThread::NotifyFinished() { host_.NotifyFinished(*this); }

}  // namespace quelmo
