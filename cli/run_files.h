// The files of a command-line run, taken before it starts in an order that leaves every byte as
// it was, and no file made, when the run is refused: the report checked against the output, the
// output taken and locked, the report and the gone file checked against it again, the rows of a
// file to go on with read, then the report opened.
#pragma once

#include <memory>
#include <optional>

#include "cli/harvest_options.h"
#include "cli/json_lines_report.h"
#include "cli/run_verdict.h"
#include "harvest/csv_file.h"
#include "harvest/resume_file.h"

namespace quelmo {

struct RunFiles {
  CsvWriter output;                         // open and locked, not a byte changed yet
  std::optional<ResumePoint> resume;        // with --resume: the rows to go on after
  std::unique_ptr<JsonLinesReport> report;  // with --report
};

struct RunFilesTaken {
  std::optional<RunFiles> files;
  RunVerdict refusal;  // the exit status and message when files is empty
};

RunFilesTaken TakeRunFiles(const HarvestOptions& options);

}  // namespace quelmo
