#include "cli/run_files.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/files.h"

namespace quelmo {
namespace {

RunFilesTaken Refused(RunVerdict verdict) { return {std::nullopt, std::move(verdict)}; }

// The report written into the output file would mix JSON into the rows, or empty them.
bool ReportIsOutput(const HarvestOptions& options) {
  return !options.reportPath.empty() && SameFile(options.reportPath, options.outputPath);
}

RunVerdict ReportIsOutputVerdict(const HarvestOptions& options) {
  return {kExitUsage,
          "--report には出力ファイルと異なるファイルを指定してください: " + options.reportPath};
}

}  // namespace

RunFilesTaken TakeRunFiles(const HarvestOptions& options) {
  if (ReportIsOutput(options)) return Refused(ReportIsOutputVerdict(options));

  RunFiles files;
  const std::string& path = options.outputPath;
  // Nothing at all at the output's name (not even a link), so a refusal after the take removes
  // the empty file the take made there.
  std::error_code noEntry;
  const bool outputMade = !std::filesystem::exists(std::filesystem::symlink_status(path, noEntry));
  if (const std::optional<OutputRefusal> refusal = files.output.Take(
          path, options.resume ? CsvWriter::Missing::kRefuse : CsvWriter::Missing::kCreate)) {
    if (refusal->why == OutputRefusal::Why::kInUse) {
      return Refused({kExitOutputFailure, std::string(kOutputInUseText)});
    }
    if (options.resume) {
      return Refused({kExitUsage, CannotOpenToResume(path, refusal->failure.reason)});
    }
    return Refused(WriteFailure(path, refusal->failure.reason));
  }
  const auto refusedAfterTake = [&](RunVerdict verdict) {
    // Best effort: the refusal is what the user must hear.
    if (outputMade) DeleteFileAt(path);
    return Refused(std::move(verdict));
  };
  // Again now that the output exists: a name that is a link to where the output was made did not
  // resolve before.
  if (ReportIsOutput(options)) return refusedAfterTake(ReportIsOutputVerdict(options));
  if (std::optional<std::string> problem = CheckFilesApart(options)) {
    return refusedAfterTake({kExitUsage, std::move(*problem)});
  }
  // Only a file this tool wrote, in the chosen encoding, can be gone on with. It is read here
  // once and the run goes on from what was read.
  if (options.resume) {
    ResumeRead read = ReadResumePoint(path, options.encoding);
    if (!read.point) return Refused({kExitUsage, read.problem});
    files.resume = std::move(read.point);
  }
  if (!options.reportPath.empty()) {
    Result<std::unique_ptr<JsonLinesReport>> report = JsonLinesReport::Create(
        options.reportPath,
        options.resume ? JsonLinesReport::Existing::kAppendTo : JsonLinesReport::Existing::kEmpty);
    if (!report) {
      return refusedAfterTake(WriteFailure(options.reportPath, report.failure().reason));
    }
    files.report = std::move(*report);
  }
  return {std::move(files), {}};
}

}  // namespace quelmo
