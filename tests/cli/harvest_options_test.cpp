#include "cli/harvest_options.h"

#include <gtest/gtest.h>

#include "common/site_address.h"

namespace quelmo {
namespace {

TEST(ParseCommandLine, AllPrefecturesAndTheDefaults) {
  const ParsedCommandLine parsed =
      ParseCommandLine({"--out", "leads", "--category=2", "--pref", "all"});

  ASSERT_EQ(parsed.kind, ParsedCommandLine::Kind::kRun) << parsed.error;
  EXPECT_EQ(parsed.options.outputPath, "leads");  // no ".csv" added: the path as given
  EXPECT_EQ(parsed.options.categories, (std::array<bool, 2>{false, true}));
  for (bool ticked : parsed.options.prefectures) EXPECT_TRUE(ticked);
  EXPECT_EQ(parsed.options.siteBase, kDefaultSiteBase);
  EXPECT_EQ(parsed.options.pause, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace quelmo
