/*
 * Formats durations, grouped counts, listing progress and an estimate of the time left for the
 * console, and cuts UTF-8 text to a terminal's width. TimeLeft turns the progress so far into
 * seconds, and TimeLeftText words them through DurationText. FitColumns decodes UTF-8 itself and
 * counts the characters of CharColumns's wide ranges as two columns.
 */
#include "cli/progress_text.h"

#include <algorithm>

#include "platform/codepage.h"

namespace quelmo {

std::string DurationText(std::chrono::seconds duration) {
  // A negative duration counts as zero. For example, 3785 s splits into 1 hour, 3 minutes and 5
  // seconds, "1 時間 3 分 5 秒", and 3600 s gives only "1 時間" because zero parts are skipped.
  const long long total = std::max<long long>(duration.count(), 0);
  const long long hours = total / 3600;
  const long long minutes = total / 60 % 60;
  const long long seconds = total % 60;
  std::string text;
  const auto add = [&text](long long value, const char* unit) {
    if (!text.empty()) text += " ";
    text += std::to_string(value) + " " + unit;
  };
  if (hours > 0) add(hours, "時間");
  if (minutes > 0) add(minutes, "分");
  // Seconds are shown when they are not zero or when nothing else was added, so zero gives "0 秒".
  if (seconds > 0 || text.empty()) add(seconds, "秒");
  return text;
}

std::string GroupedNumber(long long number) {
  const std::string digits = std::to_string(number < 0 ? -number : number);
  std::string text = number < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits after it. For 1234567 (7
    // digits) that is before i=1 and i=4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string ShopsText(const ListingProgress& progress) {
  std::string text =
      Cp932ToUtf8(progress.listing) + " : " + std::to_string(progress.shopsDone) + "/";
  // The first-page form is used only when a first-page count is known and is below the listing's
  // total.
  if (progress.firstPageShops && *progress.firstPageShops < progress.shopCount) {
    return text + std::to_string(*progress.firstPageShops) + "件（1ページ目のみ・全" +
           std::to_string(progress.shopCount) + "件）";
  }
  return text + std::to_string(progress.shopCount) + "件";
}

std::optional<std::chrono::seconds> TimeLeft(const ListingProgress& progress,
                                             RunPosition position) {
  // There is no estimate until one fetch has been made and one listing begun, and this check also
  // keeps both divisors above zero.
  if (progress.fetchesMade <= 0 || position.listingsBegun <= 0) return std::nullopt;
  // Each fetch costs the average fetch time so far plus the pause. For example, 10 fetches taking
  // 5000 ms with a 1000 ms pause cost 1500 ms each.
  const double perFetchMs = static_cast<double>(progress.fetchTime.count()) / progress.fetchesMade +
                            static_cast<double>(progress.pause.count());
  const int toRead = progress.firstPageShops.value_or(progress.shopCount);
  const double leftHere = std::max(toRead - progress.shopsDone, 0);
  // Example: fetchesMade 10, leftHere 5, listingsBegun 2 and listings 4 give perListing 7.5 and
  // fetchesLeft 5 + 7.5 × 2 = 20. At 1500 ms each that is 30 s, and adding 0.5 before truncating
  // rounds to the nearest second.
  const double perListing = (progress.fetchesMade + leftHere) / position.listingsBegun;
  const double listingsLeft = std::max(position.listings - position.listingsBegun, 0);
  const double fetchesLeft = leftHere + perListing * listingsLeft;
  return std::chrono::seconds(static_cast<long long>(fetchesLeft * perFetchMs / 1000.0 + 0.5));
}

std::string TimeLeftText(std::chrono::seconds left) {
  constexpr long long kMinute = 60;
  if (left.count() < kMinute) return "残り約 " + DurationText(left);
  // From a minute up the time is rounded to whole minutes, halves going up: 89 s gives 1 minute
  // and 90 s gives 2.
  const long long minutes = (left.count() + kMinute / 2) / kMinute;
  return "残り約 " + DurationText(std::chrono::minutes(minutes));
}

namespace {

// Two columns for the East Asian wide and full-width blocks, as terminals draw them.
int CharColumns(char32_t c) {
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                    (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                    (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                    (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

}  // namespace

std::string FitColumns(const std::string& text, int columns) {
  int used = 0;
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The sequence length comes from the lead byte alone: one byte below 0x80, four from 0xF0,
    // three from 0xE0, and two otherwise.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // The mask that keeps the lead byte's payload bits narrows with the length: 0x1F for two
    // bytes, 0x0F for three and 0x07 for four.
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    // A sequence cut short by the end of the text is decoded from the bytes that are there.
    for (size_t i = 1; i < length && at + i < text.size(); ++i) {
      c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    used += CharColumns(c);
    // The cut falls before the character that would go past columns, so a wide character is never
    // split and the result never exceeds the width.
    if (used > columns) return text.substr(0, at);
    at += length;
  }
  return text;
}

}  // namespace quelmo
