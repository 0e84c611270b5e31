/*
 * Checks ParseWholeNumber, which gives a number only when the whole text is one and fits the type,
 * and nullopt otherwise.
 */
#include "platform/whole_number.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace quelmo {
namespace {

// A leading minus is accepted for int, but a plus only with kTaken, and then just once and
// directly before digits. Leading zeros are fine ("007" is 7). Any space, point or trailing letter
// gives nullopt, and so does a value past the int maximum, such as 2147483648.
TEST(WholeNumberTest, TakesTheWholeTextOrNothing) {
  const struct {
    const char* text;
    PlusSign plus;
    std::optional<int> number;
  } cases[] = {
      {"42", PlusSign::kRefused, 42},
      {"-7", PlusSign::kRefused, -7},
      {"007", PlusSign::kRefused, 7},
      {"", PlusSign::kRefused, std::nullopt},
      {"+5", PlusSign::kRefused, std::nullopt},
      {"+5", PlusSign::kTaken, 5},
      {"+", PlusSign::kTaken, std::nullopt},
      {"+-5", PlusSign::kTaken, std::nullopt},
      {"++5", PlusSign::kTaken, std::nullopt},
      {" 5", PlusSign::kTaken, std::nullopt},
      {"5 ", PlusSign::kTaken, std::nullopt},
      {"1.5", PlusSign::kRefused, std::nullopt},
      {"12abc", PlusSign::kRefused, std::nullopt},
      {"2147483647", PlusSign::kRefused, 2147483647},
      {"2147483648", PlusSign::kRefused, std::nullopt},  // more than an int holds
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseWholeNumber<int>(c.text, c.plus), c.number) << '"' << c.text << '"';
  }
}

// For an unsigned type "-1" is refused, not wrapped; in base 16 "FFFFFFFF" is exactly the uint32
// maximum, and "100000000" is one past it, so it gives nullopt.
TEST(WholeNumberTest, UnsignedAndOtherBases) {
  EXPECT_EQ(ParseWholeNumber<std::uint32_t>("-1"), std::nullopt);
  EXPECT_EQ(ParseWholeNumber<std::uint32_t>("FFFFFFFF", PlusSign::kRefused, 16), 0xFFFFFFFFu);
  EXPECT_EQ(ParseWholeNumber<std::uint32_t>("100000000", PlusSign::kRefused, 16), std::nullopt);
}

}  // namespace
}  // namespace quelmo
