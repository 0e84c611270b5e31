// A user shell for tests: questions and the file dialogs are answered from queues at once,
// and every call is recorded with its texts, so a test never waits for a person.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "desktop/user_shell.h"

namespace quelmo {

struct ShellCall {
  enum class Kind { Message, SaveDialog, OpenDialog, Beep, Flash, Open, CloseDialogs };
  Kind kind = Kind::Message;
  MessageRequest message;  // Kind::Message
  SaveFileRequest save;    // Kind::SaveDialog
  QString path;            // Kind::Open
  OpenFileRequest open;    // Kind::OpenDialog
};

class ScriptedUserShell : public UserShell {
 public:
  // Runs while a box is "open", before its answer is given: a real box serves the event loop
  // meanwhile, and so may this (other boxes it opens take the next queued answers).
  using WhileOpen = std::function<void()>;

  // A box with no queued answer takes its default button.
  void QueueAnswer(MessageAnswer answer, WhileOpen whileOpen = {});
  // The next save dialog returns path, saved with the filter of that index; an empty path, or
  // no queued answer, cancels it.
  void QueueSaveFileName(const QString& path, int filter = 0);
  // The next open dialog returns path; an empty path, or no queued answer, cancels it.
  void QueueOpenFileName(const QString& path);

  const std::vector<ShellCall>& calls() const { return calls_; }
  // The message boxes shown, in order, past the first skipped of them.
  std::vector<MessageRequest> messages(size_t skipped = 0) const;
  int count(ShellCall::Kind kind) const;
  bool answersLeft() const {
    return !answers_.empty() || !saveNames_.empty() || !openNames_.empty();
  }

  MessageAnswer ShowMessage(QWidget* owner, const MessageRequest& request) override;
  std::optional<SaveFileChoice> AskSaveFileName(QWidget* owner,
                                                const SaveFileRequest& request) override;
  std::optional<QString> AskOpenFileName(QWidget* owner, const OpenFileRequest& request) override;
  void Beep() override;
  void Flash(QWidget* window) override;
  bool OpenFile(const QString& path) override;
  // Its boxes are answered at once: none is ever open to close.
  void CloseOpenDialogs() override;

 private:
  struct Answer {
    MessageAnswer answer;
    WhileOpen whileOpen;
  };
  std::deque<Answer> answers_;
  std::deque<SaveFileChoice> saveNames_;
  std::deque<QString> openNames_;
  std::vector<ShellCall> calls_;
};

}  // namespace quelmo
