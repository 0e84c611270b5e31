#include "common/json_string.h"

#include <gtest/gtest.h>

namespace quelmo {
namespace {

TEST(JsonString, QuotesAndEscapesWhatJsonRequires) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"https://x.test/a/?p=2", R"("https://x.test/a/?p=2")"},
      {R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
      {"tab\tnew\nzero\0"s, R"("tab\u0009new\u000azero\u0000")"},
      {"東京", "\"東京\""},  // other bytes pass as they are
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.json;
}

}  // namespace
}  // namespace quelmo
