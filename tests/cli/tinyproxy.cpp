#include "tests/cli/tinyproxy.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/file_bytes.h"
#include "tests/support/wait_until.h"

namespace quelmo::test {
namespace {

constexpr char kProgram[] = "/usr/bin/tinyproxy";
constexpr char kReady[] = "Accepting connections";
constexpr char kRequest[] = "]: Request (file descriptor ";
constexpr int kAttempts = 5;  // another program may take the port between its choice and use
constexpr auto kStartBound = std::chrono::seconds(20);

// A loopback port that was free a moment ago: tinyproxy cannot be told to pick one itself.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

}  // namespace

bool TinyProxy::Installed() { return ::access(kProgram, X_OK) == 0; }

std::unique_ptr<TinyProxy> TinyProxy::Start(const std::string& dir, int connectPort) {
  const std::string configPath = dir + "/tinyproxy.conf";
  const std::string logPath = dir + "/tinyproxy.log";
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int port = FreePort();
    if (port == 0) return nullptr;
    std::ofstream config(configPath, std::ios::binary | std::ios::trunc);
    config << "Port " << port << "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 60\n"
           << "LogFile \"" << logPath << "\"\nLogLevel Info\nPidFile \"" << dir
           << "/tinyproxy.pid\"\nMaxClients 10\nDisableViaHeader Yes\n";
    // Without a ConnectPort line tinyproxy would tunnel to any port.
    config << "ConnectPort " << (connectPort != 0 ? connectPort : 443) << "\n";
    config.close();
    std::remove(logPath.c_str());
    // -d: in the foreground, so the process is ours to stop.
    auto process =
        std::make_unique<ChildProcess>(kProgram, std::vector<std::string>{"-d", "-c", configPath},
                                       std::map<std::string, std::string>{}, dir);
    // It logs once it listens, or ends at once when the port was taken meanwhile.
    const auto listening = [&logPath] {
      return ReadFileBytes(logPath).find(kReady) != std::string::npos;
    };
    if (WaitUntil([&] { return listening() || process->Exited(); }, kStartBound) && listening()) {
      return std::unique_ptr<TinyProxy>(new TinyProxy(std::move(process), port, logPath));
    }
  }
  return nullptr;
}

std::string TinyProxy::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> TinyProxy::Requests() const {
  std::vector<std::string> requests;
  std::istringstream log(ReadFileBytes(logPath_));
  for (std::string line; std::getline(log, line);) {
    const std::size_t at = line.find(kRequest);
    if (at == std::string::npos) continue;
    const std::size_t colon = line.find("): ", at);
    if (colon != std::string::npos) requests.push_back(line.substr(colon + 3));
  }
  return requests;
}

}  // namespace quelmo::test
