// How quelmo-harvest words a run's progress and its length for a person at a terminal.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "harvest/listing_progress.h"

namespace quelmo {

// "12 秒", "21 分 3 秒", "1 時間 2 分": the parts that are not zero, "0 秒" for none.
std::string DurationText(std::chrono::seconds duration);

// 1234 as "1,234".
std::string GroupedNumber(long long number);

// The listing and its shops (UTF-8): "接骨・鍼灸院 - 東京都 : 3/1234件", or when only the first
// page is read and it holds fewer than the listing announces, "3/20件（1ページ目のみ・全1234件）".
std::string ShopsText(const ListingProgress& progress);

// Where the run stands among its listings.
struct RunPosition {
  int listingsBegun = 0;  // the listing at hand included
  int listings = 0;
};

// The run's time left: each fetch still to come costs the run's pause and the fetches' average
// time so far; a listing still to begin is taken to need as many fetches as the listings so far.
// nullopt before the first fetch.
std::optional<std::chrono::seconds> TimeLeft(const ListingProgress& progress, RunPosition position);

// "残り約 21 分" (whole minutes from a minute on), "残り約 40 秒".
std::string TimeLeftText(std::chrono::seconds left);

// The text (UTF-8) cut to what fits in columns on a terminal, where East Asian wide and
// full-width characters take two columns: a redrawn line that wraps could not be redrawn.
std::string FitColumns(const std::string& text, int columns);

}  // namespace quelmo
