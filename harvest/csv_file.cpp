#include "harvest/csv_file.h"

#include <cerrno>

#include <unistd.h>

namespace quelmo {

CsvWriter::~CsvWriter() { Close(); }

std::optional<Failure> CsvWriter::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return SystemFailure(errno);
  return std::nullopt;
}

std::optional<Failure> CsvWriter::OpenToAppend(const std::string& path, std::uintmax_t keepSize) {
  Close();
  // "r+": the file must exist; "a" would create a missing one and ignore the seek.
  file_ = std::fopen(path.c_str(), "r+b");
  if (file_ == nullptr) return SystemFailure(errno);
  if (::ftruncate(::fileno(file_), static_cast<off_t>(keepSize)) != 0 ||
      std::fseek(file_, 0, SEEK_END) != 0) {
    const int error = errno;
    Close();
    return SystemFailure(error);
  }
  return std::nullopt;
}

std::optional<Failure> CsvWriter::WriteLine(std::string_view text) {
  if (!file_) return SystemFailure(EBADF);
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
      std::fwrite("\r\n", 1, 2, file_) != 2 || std::fflush(file_) != 0) {
    return SystemFailure(errno);
  }
  // Devices and pipes cannot be synced (EINVAL, EROFS); what they took is all we can do.
  if (::fdatasync(::fileno(file_)) != 0 && errno != EINVAL && errno != EROFS) {
    return SystemFailure(errno);
  }
  return std::nullopt;
}

std::optional<Failure> CsvWriter::Close() {
  if (!file_) return std::nullopt;
  const int rc = std::fclose(file_);
  file_ = nullptr;
  if (rc != 0) return SystemFailure(errno);
  return std::nullopt;
}

}  // namespace quelmo
