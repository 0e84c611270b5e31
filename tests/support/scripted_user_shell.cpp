/*
 * Stands in for the user: each call is appended to calls_ as a ShellCall, with only the request
 * field that fits its kind filled, before anything is answered. Message boxes, save dialogs and
 * open dialogs each take their answer from the front of their own queue, falling back to the
 * default button or a cancel when that queue is empty.
 */
#include "tests/support/scripted_user_shell.h"

#include <algorithm>
#include <utility>

namespace quelmo {

void ScriptedUserShell::QueueAnswer(MessageAnswer answer, WhileOpen whileOpen) {
  answers_.push_back({answer, std::move(whileOpen)});
}

void ScriptedUserShell::QueueSaveFileName(const QString& path, int filter) {
  saveNames_.push_back({path, filter});
}

void ScriptedUserShell::QueueOpenFileName(const QString& path) { openNames_.push_back(path); }

// skipped counts message boxes only: with three boxes shown, skipped 1 returns the second and the
// third.
std::vector<MessageRequest> ScriptedUserShell::messages(size_t skipped) const {
  std::vector<MessageRequest> shown;
  for (const ShellCall& call : calls_) {
    if (call.kind != ShellCall::Kind::Message) continue;
    if (skipped > 0) {
      --skipped;
    } else {
      shown.push_back(call.message);
    }
  }
  return shown;
}

int ScriptedUserShell::count(ShellCall::Kind kind) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [kind](const ShellCall& c) { return c.kind == kind; }));
}

MessageAnswer ScriptedUserShell::ShowMessage(QWidget*, const MessageRequest& request) {
  calls_.push_back({ShellCall::Kind::Message, request, {}, {}, {}});
  // Recorded before whileOpen runs and popped before it too, so a box opened from whileOpen comes
  // later in calls_ and takes the next queued answer.
  if (answers_.empty()) return request.defaultButton;
  Answer next = std::move(answers_.front());
  answers_.pop_front();
  if (next.whileOpen) next.whileOpen();
  return next.answer;
}

std::optional<SaveFileChoice> ScriptedUserShell::AskSaveFileName(QWidget*,
                                                                 const SaveFileRequest& request) {
  calls_.push_back({ShellCall::Kind::SaveDialog, {}, request, {}, {}});
  if (saveNames_.empty()) return std::nullopt;
  const SaveFileChoice choice = saveNames_.front();
  saveNames_.pop_front();
  // A queued empty path is used up and cancels this dialog.
  if (choice.path.isEmpty()) return std::nullopt;
  return choice;
}

std::optional<QString> ScriptedUserShell::AskOpenFileName(QWidget*,
                                                          const OpenFileRequest& request) {
  calls_.push_back({ShellCall::Kind::OpenDialog, {}, {}, {}, request});
  if (openNames_.empty()) return std::nullopt;
  const QString path = openNames_.front();
  openNames_.pop_front();
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void ScriptedUserShell::Beep() { calls_.push_back({ShellCall::Kind::Beep, {}, {}, {}, {}}); }

void ScriptedUserShell::Flash(QWidget*) {
  calls_.push_back({ShellCall::Kind::Flash, {}, {}, {}, {}});
}

void ScriptedUserShell::CloseOpenDialogs() {
  calls_.push_back({ShellCall::Kind::CloseDialogs, {}, {}, {}, {}});
}

bool ScriptedUserShell::OpenFile(const QString& path) {
  calls_.push_back({ShellCall::Kind::Open, {}, {}, path, {}});
  // Only records the path; always reports success.
  return true;
}

}  // namespace quelmo
