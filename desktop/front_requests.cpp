#include "desktop/front_requests.h"

#include <QByteArray>
#include <QLocalSocket>

namespace quelmo {
namespace {

const QByteArray kRequest = QByteArrayLiteral("front\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
// A second start that has the lock refused waits this long for the running copy; a copy that
// hangs must not hang the start that asked.
constexpr int kAnswerTimeoutMs = 3000;

}  // namespace

FrontRequests::FrontRequests(const QString& path) {
  // Only this user may connect (the runtime folder is private already; the temporary folder of
  // a session without one is not).
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(path);
  if (!server_.listen(path)) return;
  connect(&server_, &QLocalServer::newConnection, this, &FrontRequests::Serve);
}

void FrontRequests::Serve() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      // One short line; anything longer or else is not a request of ours.
      if (socket->bytesAvailable() < kRequest.size()) return;
      if (socket->read(kRequest.size()) == kRequest) {
        emit requested();
        socket->write(kAnswer);
        socket->flush();
      }
      socket->disconnectFromServer();
    });
  }
}

bool AskToComeToFront(const QString& path) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kAnswerTimeoutMs)) return false;
  socket.write(kRequest);
  if (!socket.waitForBytesWritten(kAnswerTimeoutMs)) return false;
  QByteArray answer;
  while (answer.size() < kAnswer.size() && socket.waitForReadyRead(kAnswerTimeoutMs)) {
    answer += socket.readAll();
  }
  return answer == kAnswer;
}

}  // namespace quelmo
