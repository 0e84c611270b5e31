// The window's hold on the progress shown on its task button, so tests can watch the calls.
#pragma once

#include <cstdint>

#include "desktop/taskbar_progress.h"

namespace quelmo {

class TaskbarButton {
 public:
  virtual ~TaskbarButton() = default;
  virtual bool Initialize() = 0;
  virtual void SetProgressState(TTaskBarProgressState state) = 0;
  virtual void SetProgressValue(std::uint64_t completed, std::uint64_t total) = 0;
};

// The desktop's task button (the launcher entry on the session bus).
class DesktopTaskbarButton : public TaskbarButton {
 public:
  bool Initialize() override { return InitializeTaskbarAPI(); }
  void SetProgressState(TTaskBarProgressState state) override { SetTaskbarProgressState(state); }
  void SetProgressValue(std::uint64_t completed, std::uint64_t total) override {
    SetTaskbarProgressValue(completed, total);
  }
};

}  // namespace quelmo
