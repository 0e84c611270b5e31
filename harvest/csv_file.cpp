#include "harvest/csv_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/replace_file.h"

namespace quelmo {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr const char* kShrankText = "読み込んだ後でファイルが短くなりました";

// The path with every link resolved, so that a replacement lands where the links lead.
std::string ResolvedPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string text(resolved);
  std::free(resolved);
  return text;
}

}  // namespace

CsvWriter::~CsvWriter() { Close(); }

CsvWriter::CsvWriter(CsvWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), regular_(other.regular_), path_(std::move(other.path_)) {}

CsvWriter& CsvWriter::operator=(CsvWriter&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    regular_ = other.regular_;
    path_ = std::move(other.path_);
  }
  return *this;
}

std::optional<OutputRefusal> CsvWriter::Take(const std::string& path, Missing missing) {
  Close();
  // O_NONBLOCK: neither the open nor a write may wait on a FIFO or a pipe nobody reads; a stop
  // must end the run whatever the output is. Regular files ignore it.
  const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (missing == Missing::kCreate ? O_CREAT : 0);
  int fd = ::open(path.c_str(), O_WRONLY | flags, 0666);
  // A FIFO nobody reads yet: opened for reading too, the rows wait in it for a reader that comes
  // later. (Write-only, a reader that goes away fails the next write.)
  if (fd < 0 && errno == ENXIO) fd = ::open(path.c_str(), O_RDWR | flags, 0666);
  if (fd < 0) return OutputRefusal{OutputRefusal::Why::kCannotOpen, SystemFailure(errno)};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return OutputRefusal{
        error == EWOULDBLOCK ? OutputRefusal::Why::kInUse : OutputRefusal::Why::kCannotOpen,
        SystemFailure(error)};
  }
  struct stat status {};
  regular_ = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  fd_ = fd;
  path_ = ResolvedPath(path);
  return std::nullopt;
}

std::optional<Failure> CsvWriter::StartOver() { return CutAfter(0); }

std::optional<Failure> CsvWriter::CutAfter(std::uintmax_t keepSize) {
  if (fd_ < 0) return SystemFailure(EBADF);
  // A FIFO or a device has nothing to cut.
  if (!regular_) return std::nullopt;
  struct stat status {};
  if (::fstat(fd_, &status) != 0) return SystemFailure(errno);
  // A file that shrank since its rows were read would be padded with zero bytes up to keepSize.
  if (static_cast<std::uintmax_t>(status.st_size) < keepSize) return Failure{kShrankText};
  if (::ftruncate(fd_, static_cast<off_t>(keepSize)) != 0 || ::lseek(fd_, 0, SEEK_END) < 0) {
    return SystemFailure(errno);
  }
  return std::nullopt;
}

std::optional<Failure> CsvWriter::WriteLine(std::string_view text, StopSignal& stop) {
  if (fd_ < 0) return SystemFailure(EBADF);
  std::string line(text);
  line += kLineEnd;
  const off_t start = regular_ ? ::lseek(fd_, 0, SEEK_CUR) : 0;
  for (std::string_view rest = line; !rest.empty();) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n >= 0) {
      rest.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      if (std::optional<Failure> stopped = WaitUntilWritable(stop)) return stopped;
      continue;
    }
    const int error = errno;
    // What reached the file of this line is taken back (a failed take-back leaves the torn
    // line, which a resumed run cuts off).
    if (regular_ && start >= 0 && ::ftruncate(fd_, start) == 0) ::lseek(fd_, start, SEEK_SET);
    return SystemFailure(error);
  }
  // Devices and pipes cannot be synced (EINVAL, EROFS); what they took is all we can do.
  if (::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS) return SystemFailure(errno);
  return std::nullopt;
}

// Waits until the output takes more, or stop is raised (ECANCELED).
std::optional<Failure> CsvWriter::WaitUntilWritable(StopSignal& stop) const {
  const int wake = ::eventfd(0, EFD_CLOEXEC);
  if (wake < 0) return SystemFailure(errno);
  int error = 0;
  {
    const StopSignal::WakeUp wakeUp(stop, [wake] {
      const std::uint64_t one = 1;
      // An eventfd write of 8 bytes cannot be short; it only fails on overflow, not reachable.
      [[maybe_unused]] const ssize_t written = ::write(wake, &one, sizeof one);
    });
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {wake, POLLIN, 0}};
    // Raised before the wake-up was in place: the eventfd was never written.
    while (!stop.Raised() && ::poll(fds, 2, -1) < 0) {
      if (errno != EINTR) {
        error = errno;
        break;
      }
    }
  }
  ::close(wake);
  if (stop.Raised()) return SystemFailure(ECANCELED);
  if (error != 0) return SystemFailure(error);
  return std::nullopt;
}

std::optional<Failure> CsvWriter::ReplaceLine(std::size_t index, std::string_view text) {
  if (fd_ < 0) return SystemFailure(EBADF);
  if (!regular_) return SystemFailure(ESPIPE);
  const Result<std::string> bytes = ReadWholeFile(path_, MissingFile::kFails);
  if (!bytes) return bytes.failure();
  size_t start = 0;
  for (size_t line = 0; line < index; ++line) {
    const size_t end = bytes->find(kLineEnd, start);
    if (end == std::string::npos) return SystemFailure(EINVAL);
    start = end + kLineEnd.size();
  }
  const size_t end = std::min(bytes->find(kLineEnd, start), bytes->size());
  if (bytes->compare(start, end - start, text) == 0) return std::nullopt;
  const std::string updated = bytes->substr(0, start) + std::string(text) + bytes->substr(end);
  const Result<int> replaced = ReplaceLockedFileContents(path_, updated);
  if (!replaced) return replaced.failure();
  ::close(fd_);
  fd_ = *replaced;
  return std::nullopt;
}

std::optional<Failure> CsvWriter::Close() {
  if (fd_ < 0) return std::nullopt;
  const int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) return SystemFailure(errno);
  return std::nullopt;
}

}  // namespace quelmo
