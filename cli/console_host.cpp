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
  line_ = "[" + std::to_string(position_) + "/" + std::to_string(total_) + "] " +
          ShopsText(progress) + " 取得中...";
  pending_ = true;
  if (terminal_) {
    std::string shown = line_;
    if (const auto left = TimeLeft(progress, {position_, total_}, pause_)) {
      shown += " " + TimeLeftText(*left);
    }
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
