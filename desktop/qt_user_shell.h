// The user shell on Qt Widgets and the desktop's own services.
#pragma once

#include "desktop/user_shell.h"

namespace quelmo {

class QtUserShell : public UserShell {
 public:
  MessageAnswer ShowMessage(QWidget* owner, const MessageRequest& request) override;
  std::optional<SaveFileChoice> AskSaveFileName(QWidget* owner,
                                                const SaveFileRequest& request) override;
  std::optional<QString> AskOpenFileName(QWidget* owner, const OpenFileRequest& request) override;
  void Beep() override;
  void Flash(QWidget* window) override;
  bool OpenFile(const QString& path) override;
  void CloseOpenDialogs() override;
};

}  // namespace quelmo
