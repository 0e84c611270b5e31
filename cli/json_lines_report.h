// The --report file: one JSON object per page fetch, written and flushed as each fetch ends,
// so a run that is killed keeps the lines of the pages it fetched:
//   {"address":"...","outcome":"ok","status":200,"bytes":1234,"milliseconds":56,"retries":0}
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "harvest/fetch_report.h"
#include "platform/failure.h"

namespace quelmo {

class JsonLinesReport : public FetchReport {
 public:
  // Creates (or empties) the file.
  static Result<std::unique_ptr<JsonLinesReport>> Create(const std::string& path);
  ~JsonLinesReport() override;

  void Record(const PageFetch& fetch) override;

  // The first write that failed; nullopt while every line was written.
  const std::optional<Failure>& failure() const { return failure_; }

 private:
  explicit JsonLinesReport(std::FILE* file) : file_(file) {}

  std::FILE* file_;
  std::optional<Failure> failure_;
};

}  // namespace quelmo
