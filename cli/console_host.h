// The worker's host on a terminal: its steps run on the worker's own thread and the progress goes
// to an output stream (stderr).
#pragma once

#include <cstdio>
#include <string>

#include "harvest/harvest_host.h"

namespace quelmo {

class ConsoleHost : public HarvestHost {
 public:
  // On a terminal one progress line, with the time left, is redrawn in place for the whole run,
  // cut to the terminal's columns (0: unknown, not cut); otherwise each listing gets one line
  // with its last status, so logs and pipes stay readable.
  ConsoleHost(std::FILE* out, bool terminal, int columns = 0)
      : out_(out), terminal_(terminal), columns_(columns) {}

  void Synchronize(const std::function<void()>& step) override { step(); }
  void InitProgress(int totalSteps) override;
  void StepProgress() override;
  void UpdateStatus(const ListingProgress& progress) override;
  void NotifyFinished(const RunEnd& end) override;  // ends the progress output, keeps end

  // How the run ended, once the end notice has come.
  const RunEnd& runEnd() const { return end_; }

 private:
  // Ends the pending progress line with a line feed, so that what follows starts on a line of its
  // own.
  void EndProgress();

  std::FILE* out_;
  bool terminal_;
  int columns_;
  int total_ = 0;
  int position_ = 0;
  std::string line_;      // UTF-8, the last status shown or pending
  bool pending_ = false;  // line_ not yet ended by a line feed
  RunEnd end_;
};

}  // namespace quelmo
