#include "harvest/csv_file.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace quelmo {

CsvWriter::~CsvWriter() { Close(); }

bool CsvWriter::Fail() {
  error_ = std::strerror(errno);
  return false;
}

bool CsvWriter::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr || Fail();
}

bool CsvWriter::OpenToAppend(const std::string& path, std::uintmax_t keepSize) {
  Close();
  // "r+": the file must exist; "a" would create a missing one and ignore the seek.
  file_ = std::fopen(path.c_str(), "r+b");
  if (file_ == nullptr) return Fail();
  if (::ftruncate(::fileno(file_), static_cast<off_t>(keepSize)) != 0 ||
      std::fseek(file_, 0, SEEK_END) != 0) {
    const int error = errno;
    Close();
    errno = error;
    return Fail();
  }
  return true;
}

bool CsvWriter::WriteLine(std::string_view text) {
  if (!file_) {
    errno = EBADF;
    return Fail();
  }
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
      std::fwrite("\r\n", 1, 2, file_) != 2 || std::fflush(file_) != 0) {
    return Fail();
  }
  // Devices and pipes cannot be synced (EINVAL, EROFS); what they took is all we can do.
  if (::fdatasync(::fileno(file_)) != 0 && errno != EINVAL && errno != EROFS) return Fail();
  return true;
}

bool CsvWriter::Close() {
  if (!file_) return true;
  const int rc = std::fclose(file_);
  file_ = nullptr;
  return rc == 0 || Fail();
}

}  // namespace quelmo
