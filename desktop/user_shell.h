// Everything modal or shell-like that the window asks of the desktop: message boxes, the save
// and open dialogs, the question sound, flashing the task button and opening a file. The window
// talks only to this interface, so tests answer the questions without a person.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class QWidget;

namespace quelmo {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { Information, Question, Critical };
enum class MessageAnswer { Ok, Yes, No };

struct MessageRequest {
  MessageRequest() = default;
  // Most boxes have no details: a constructor lets them leave the field out.
  MessageRequest(QString text, QString caption, MessageButtons buttons, MessageIcon icon,
                 MessageAnswer defaultButton, QString details = {})
      : text(std::move(text)),
        caption(std::move(caption)),
        buttons(buttons),
        icon(icon),
        defaultButton(defaultButton),
        details(std::move(details)) {}

  QString text;
  QString caption;
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::Information;
  MessageAnswer defaultButton = MessageAnswer::Ok;
  QString details;  // behind the box's details button, one item a line; empty for none

  friend bool operator==(const MessageRequest&, const MessageRequest&) = default;
};

struct SaveFileRequest {
  QString title;
  QStringList filters;   // their names as the dialog shows them; the first is chosen at the start
  QString patterns;      // the files that every filter lists, e.g. "*.csv"
  QString proposedName;  // the file name filled in when the dialog opens
};

struct SaveFileChoice {
  QString path;
  int filter = 0;  // index in SaveFileRequest::filters of the one chosen when saving

  friend bool operator==(const SaveFileChoice&, const SaveFileChoice&) = default;
};

struct OpenFileRequest {
  QString title;
  QStringList filters;  // their names as the dialog shows them; the first is chosen at the start
  QString patterns;     // the files that every filter lists, e.g. "*.csv"
};

class UserShell {
 public:
  virtual ~UserShell() = default;

  // A modal box on top of every window; returns the button pressed.
  virtual MessageAnswer ShowMessage(QWidget* owner, const MessageRequest& request) = 0;
  // A save dialog that asks before an existing file is overwritten; nullopt when cancelled.
  virtual std::optional<SaveFileChoice> AskSaveFileName(QWidget* owner,
                                                        const SaveFileRequest& request) = 0;
  // An open dialog for one existing file; nullopt when cancelled.
  virtual std::optional<QString> AskOpenFileName(QWidget* owner,
                                                 const OpenFileRequest& request) = 0;
  virtual void Beep() = 0;
  // Draws attention to the window's task button until the window is activated.
  virtual void Flash(QWidget* window) = 0;
  // Opens the file in the program the desktop associates with it; false when none was started.
  virtual bool OpenFile(const QString& path) = 0;
  // Closes every box and dialog now open as Escape would: each gives its Escape answer (No, OK,
  // cancelled) once control returns to it.
  virtual void CloseOpenDialogs() = 0;
};

}  // namespace quelmo
