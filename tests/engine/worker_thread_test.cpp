// The worker's thread: where its steps run, how a cancel reaches it, and how it ends whatever
// the order of end notice and shutdown.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engine_fixtures.h"
#include "harvest/csv_format.h"
#include "harvest/my_thread.h"
#include "run_fixtures.h"

namespace quelmo::test {
namespace {

using namespace std::chrono_literals;

// Safety bound for anything a test waits for; a healthy run takes milliseconds.
constexpr auto kBound = 60s;

const std::string kHeader = CsvHeaderLine(CsvEncoding::kCp932) + "\r\n";

// A host with a thread of its own, like the window: each step is queued for the host's
// thread, which runs it while the worker waits. Close() stands for a host that is shutting
// down: from then on steps are dropped and no worker waits for them.
class QueueHost : public HarvestHost {
 public:
  void Synchronize(const std::function<void()>& step) override {
    Pending pending{&step};
    std::unique_lock lock(mutex_);
    if (closed_) return;
    queue_.push_back(&pending);
    changed_.notify_all();
    changed_.wait(lock, [&] { return pending.done; });
  }

  // On the host's thread: runs queued steps until done() holds; false if none came in time.
  bool RunUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!changed_.wait_for(lock, kBound, [&] { return !queue_.empty(); })) return false;
      Pending* next = queue_.front();
      queue_.pop_front();
      lock.unlock();
      (*next->step)();
      lock.lock();
      next->done = true;
      changed_.notify_all();
    }
    return true;
  }

  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (Pending* pending : queue_) pending->done = true;
    queue_.clear();
    changed_.notify_all();
  }

  void InitProgress(int) override { Record(); }
  void StepProgress() override { Record(); }
  void UpdateStatus(const ListingProgress& progress) override {
    Record();
    statuses.push_back(Cp932ToUtf8(StatusLine(progress)));
    if (onStatus) onStatus();
  }
  void NotifyFinished(const RunEnd&) override {
    Record();
    ++notices;
  }

  // Written only on the host's thread.
  std::vector<std::thread::id> stepThreads;
  std::vector<std::string> statuses;
  int notices = 0;
  std::function<void()> onStatus;

 private:
  struct Pending {
    const std::function<void()>* step;
    bool done = false;
  };
  void Record() { stepThreads.push_back(std::this_thread::get_id()); }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending*> queue_;
  bool closed_ = false;
};

class WorkerThread : public ::testing::Test, protected RunParts {
 protected:
  WorkerThread() {
    site.Serve("/relaxation-esthe/list/reg_47/", Fixture("listing_more_links_than_count.html"));
    for (const char* id : {"90001", "90002", "90003"}) {
      site.Serve(std::string("/relaxation-esthe/shop/") + id + "/",
                 Fixture("detail_full_page.html"));
    }
  }
  RunConditions OkinawaSalons() const { return Conditions({2}, {47}, output, temp); }

  QueueHost host;
};

TEST_F(WorkerThread, StepsRunOnTheHostsThread_AndACancelThereEndsTheRun) {
  auto worker = std::make_unique<TMyThread>(OkinawaSalons(), host, site, pause);
  host.onStatus = [&] { worker->Terminate(); };  // the user cancels at the first status line
  worker->Start();
  ASSERT_TRUE(host.RunUntil([&] { return host.notices > 0; }));
  worker.reset();  // after the notice has returned: joins at once

  EXPECT_EQ(host.notices, 1);
  for (std::thread::id id : host.stepThreads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(host.statuses,
            std::vector<std::string>{"マッサージ・エステサロン - 沖縄県 : 1/3件 取得中..."});
  EXPECT_EQ(site.Visits().size(), 3u);  // robots.txt, the listing and the first shop
  EXPECT_FALSE(FileExists(temp));
}

TEST_F(WorkerThread, HostClosingDuringARun_DestroysTheWorkerWithoutWaitingForIt) {
  auto worker = std::make_unique<TMyThread>(OkinawaSalons(), host, site, pause);
  worker->Start();
  ASSERT_TRUE(host.RunUntil([&] { return !host.statuses.empty(); }));
  // The host stops serving steps mid-run (its loop has ended), then lets go of the worker.
  host.Close();
  worker.reset();

  EXPECT_FALSE(FileExists(temp));
  const std::string content = ReadFileBytes(output);
  EXPECT_EQ(content.substr(0, kHeader.size()), kHeader);  // closed with the rows written
}

TEST_F(WorkerThread, CancelDuringThePause_WakesItAndTheShopGetsNoRow) {
  // The pause after the shop's fetch would last two minutes; the cancel must cut it short.
  class LongPauseAfterShop : public Pause {
   public:
    void Wait(std::chrono::milliseconds, StopSignal& signal) override {
      if (++waits < 2) return;
      entered.set_value();
      InterruptiblePause().Wait(2min, signal);
    }
    int waits = 0;
    std::promise<void> entered;
  } longPause;
  site.Serve("/relaxation-esthe/shop/90001/",
             ":shop=\"{&quot;postal_code&quot;:&quot;900-0001&quot;,&quot;id&quot;:1}\"\n"
             "<table>\n<th>電話</th>\n<td>098-000-0000</td>\n</table>\n");
  RecordingHost directHost;
  std::promise<void> finished;
  directHost.onNotice = [&](const RunEnd&) { finished.set_value(); };

  TMyThread worker(OkinawaSalons(), directHost, site, longPause);
  std::future<void> entered = longPause.entered.get_future();
  std::future<void> notice = finished.get_future();
  worker.Start();
  ASSERT_EQ(entered.wait_for(kBound), std::future_status::ready);
  worker.Terminate();
  ASSERT_EQ(notice.wait_for(kBound), std::future_status::ready);
  worker.WaitFor();

  // The visit was cut short: no row, not even a partial one.
  EXPECT_EQ(ReadFileBytes(output), kHeader);
  EXPECT_EQ(directHost.notices, 1);
}

TEST_F(WorkerThread, CancelDuringAFetch_ReachesTheFetcher) {
  // A fetch that only a stop ends, as a silent server would.
  class SilentSite : public PageFetcher {
   public:
    FetchOutcome Fetch(const std::string&, const std::string&, StopSignal& stop) override {
      entered.set_value();
      FetchOutcome outcome;
      outcome.outcome = stop.WaitFor(2min) ? PageOutcome::kStopped : PageOutcome::kNoResponse;
      return outcome;
    }
    std::promise<void> entered;
  } silent;
  RecordingHost directHost;
  TMyThread worker(OkinawaSalons(), directHost, silent, pause);
  std::future<void> entered = silent.entered.get_future();
  worker.Start();
  ASSERT_EQ(entered.wait_for(kBound), std::future_status::ready);
  worker.Terminate();
  worker.WaitFor();

  EXPECT_TRUE(directHost.end.failedPages.empty());  // a stopped fetch is no failed page
  EXPECT_EQ(directHost.end.result, HarvestResult::kNothingFound);
  EXPECT_EQ(pause.waits.size(), 0u);  // no pause after a stopped fetch
}

TEST_F(WorkerThread, NeverStarted_OrStartedTwice) {
  { TMyThread unstarted(OkinawaSalons(), host, site, pause); }
  EXPECT_TRUE(site.Visits().empty());
  EXPECT_FALSE(FileExists(output));

  RecordingHost directHost;
  TMyThread worker(OkinawaSalons(), directHost, site, pause);
  worker.Start();
  worker.Start();
  worker.WaitFor();
  worker.WaitFor();
  EXPECT_EQ(directHost.notices, 1);
}

}  // namespace
}  // namespace quelmo::test
