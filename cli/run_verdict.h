// How a finished run maps to the tool's exit status and closing message.
#pragma once

#include <optional>
#include <string>

#include "harvest/my_thread.h"

namespace quelmo {

enum ExitStatus : int {
  kExitRowsWritten = 0,
  kExitNoRows = 1,
  kExitUsage = 2,
  kExitSiteUnreachable = 3,
  kExitOutputFailure = 4,
  kExitInterrupted = 130,  // the shell's value for a run ended by SIGINT
};

struct RunVerdict {
  int exitStatus = kExitRowsWritten;
  std::string message;  // UTF-8 for stderr; empty when there is nothing to say
};

// stopSignal: the signal that asked the run to stop, 0 for none. harvestResult: the worker's
// FHarvestResult at its end.
RunVerdict JudgeRun(int stopSignal, const std::optional<OutputFailure>& outputFailure,
                    int harvestResult);

}  // namespace quelmo
