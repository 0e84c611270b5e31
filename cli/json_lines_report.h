// The --report file: one JSON object per page fetch, written and flushed as each fetch ends,
// so a run that is killed keeps the lines of the pages it fetched:
//   {"address":"...","outcome":"ok","status":200,"bytes":1234,"milliseconds":56,"retries":0}
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "harvest/fetch_report.h"

namespace quelmo {

class JsonLinesReport : public FetchReport {
 public:
  // Creates (or empties) the file; null with the system's words in *reason when it cannot.
  static std::unique_ptr<JsonLinesReport> Create(const std::string& path, std::string* reason);
  ~JsonLinesReport() override;

  void Record(const PageFetch& fetch) override;

  // The first write that failed, with the system's words; nullopt while every line was written.
  const std::optional<std::string>& error() const { return error_; }

 private:
  explicit JsonLinesReport(std::FILE* file) : file_(file) {}

  std::FILE* file_;
  std::optional<std::string> error_;
};

}  // namespace quelmo
