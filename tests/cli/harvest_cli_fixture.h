// quelmo-harvest as automation runs it: the real binary as a child process, in a private folder
// that also holds the tool's $TMPDIR.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/child_process.h"
#include "tests/support/temp_dir.h"

namespace quelmo::test {

// Safety bound for one run; the runs take well under a second.
constexpr std::chrono::seconds kRunTimeout{60};

class HarvestCliFixture : public ::testing::Test {
 protected:
  HarvestCliFixture() { std::filesystem::create_directory(toolTmp()); }

  // The tool's $TMPDIR: its private page folder goes here and must be gone afterwards.
  std::string toolTmp() const { return dir_.File("tmp"); }
  bool ToolTmpIsEmpty() const { return std::filesystem::is_empty(toolTmp()); }
  std::string outPath(const std::string& name = "out.csv") const { return dir_.File(name); }

  // args with the site to harvest and no pause between pages.
  static std::vector<std::string> AtSite(std::vector<std::string> args, const std::string& site) {
    args.insert(args.end(), {"--site", site, "--pause-ms", "0"});
    return args;
  }

  // stderr goes to stderrFd when one is given.
  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args, int stderrFd = -1) {
    return std::make_unique<ChildProcess>(QUELMO_HARVEST_BIN, args,
                                          std::map<std::string, std::string>{{"TMPDIR", toolTmp()}},
                                          dir_.path(), stderrFd);
  }
  ChildResult Run(const std::vector<std::string>& args,
                  std::chrono::seconds timeout = kRunTimeout) {
    return Start(args)->Wait(timeout);
  }

  TempDir dir_;
};

}  // namespace quelmo::test
