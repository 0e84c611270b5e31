// A second start of the program asks the running copy to bring its window to the front, over a
// local socket beside the single-instance lock. The lock alone decides which copy runs; the
// socket only carries the request.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace quelmo {

// The running copy's side: listens at a socket path and tells of each request.
class FrontRequests : public QObject {
  Q_OBJECT

 public:
  // Only the copy holding the lock listens, so a socket left at path by a copy that died is
  // stale and replaced. Without the socket (listening() false) the program runs all the same.
  explicit FrontRequests(const QString& path);

  bool listening() const { return server_.isListening(); }

 signals:
  // A second start asked; the answer goes back once the connected slots have returned.
  void requested();

 private:
  void Serve();

  QLocalServer server_;
};

// The second start's side: true once the copy listening at path answered that it came forward.
bool AskToComeToFront(const QString& path);

}  // namespace quelmo
