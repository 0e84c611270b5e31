#include "cli/progress_text.h"

#include <algorithm>

#include "platform/codepage.h"

namespace quelmo {

std::string DurationText(std::chrono::seconds duration) {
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
  if (seconds > 0 || text.empty()) add(seconds, "秒");
  return text;
}

std::string GroupedNumber(long long number) {
  const std::string digits = std::to_string(number < 0 ? -number : number);
  std::string text = number < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string ShopsText(const ListingProgress& progress) {
  std::string text =
      Cp932ToUtf8(progress.listing) + " : " + std::to_string(progress.shopsDone) + "/";
  if (progress.firstPageShops && *progress.firstPageShops < progress.shopCount) {
    return text + std::to_string(*progress.firstPageShops) + "件（1ページ目のみ・全" +
           std::to_string(progress.shopCount) + "件）";
  }
  return text + std::to_string(progress.shopCount) + "件";
}

std::optional<std::chrono::seconds> TimeLeft(const ListingProgress& progress, RunPosition position,
                                             std::chrono::milliseconds pause) {
  if (progress.fetchesMade <= 0 || position.listingsBegun <= 0) return std::nullopt;
  const double perFetchMs = static_cast<double>(progress.fetchTime.count()) / progress.fetchesMade +
                            static_cast<double>(pause.count());
  const int toRead = progress.firstPageShops.value_or(progress.shopCount);
  const double leftHere = std::max(toRead - progress.shopsDone, 0);
  const double perListing = (progress.fetchesMade + leftHere) / position.listingsBegun;
  const double listingsLeft = std::max(position.listings - position.listingsBegun, 0);
  const double fetchesLeft = leftHere + perListing * listingsLeft;
  return std::chrono::seconds(static_cast<long long>(fetchesLeft * perFetchMs / 1000.0 + 0.5));
}

std::string TimeLeftText(std::chrono::seconds left) {
  constexpr long long kMinute = 60;
  if (left.count() < kMinute) return "残り約 " + DurationText(left);
  const long long minutes = (left.count() + kMinute / 2) / kMinute;
  return "残り約 " + DurationText(std::chrono::minutes(minutes));
}

}  // namespace quelmo
