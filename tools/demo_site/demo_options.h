// The command line of quelmo-demo-site.
#pragma once

#include <string>
#include <vector>

#include "tools/demo_site/demo_site.h"

namespace quelmo::demo {

struct DemoOptions {
  int port = 0;
  DemoSiteSettings settings;
};

struct ParsedDemoOptions {
  enum class Kind { kRun, kHelp, kError };
  Kind kind = Kind::kError;
  DemoOptions options;
  std::string error;  // the argument at fault, for kError
};

// args excludes the program name.
ParsedDemoOptions ParseDemoOptions(const std::vector<std::string>& args);

const char* DemoUsageText();

}  // namespace quelmo::demo
