#include "cli/console_host.h"

#include "cli/progress_text.h"

namespace quelmo {

void ConsoleHost::InitProgress(int totalSteps) {
  total_ = totalSteps;
  position_ = 0;
}

void ConsoleHost::StepProgress() {
  if (!terminal_) EndProgress();  // the previous listing's line
  ++position_;
}

void ConsoleHost::UpdateStatus(const ListingProgress& progress) {
  const std::string position = std::to_string(position_) + "/" + std::to_string(total_);
  const std::string status = ShopsText(progress) + " 取得中...";
  line_ = "[" + position + "] " + status;
  pending_ = true;
  if (terminal_) {
    // The time left beside the position, where a line cut to the terminal keeps it.
    std::string shown = "[" + position;
    if (const auto left = TimeLeft(progress, {position_, total_})) {
      shown += " " + TimeLeftText(*left);
    }
    shown += "] " + status;
    // A line that filled the last column would wrap on some terminals, and \r could not redraw
    // it.
    if (columns_ > 0) shown = FitColumns(shown, columns_ - 1);
    // Back to the line's start, the new text, then clear what a longer old text left.
    std::fprintf(out_, "\r%s\x1b[K", shown.c_str());
    std::fflush(out_);
  }
}

void ConsoleHost::NotifyFinished(const RunEnd& end) {
  end_ = end;
  EndProgress();
}

void ConsoleHost::EndProgress() {
  if (!pending_) return;
  pending_ = false;
  if (terminal_) {
    std::fputc('\n', out_);  // ends the line redrawn so far
  } else {
    std::fprintf(out_, "%s\n", line_.c_str());
  }
  std::fflush(out_);
}

}  // namespace quelmo
