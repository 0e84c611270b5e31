// Where a run stands in the listing at hand: the numbers the worker hands its host with each
// status update, so that each host phrases them its own way.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace quelmo {

struct ListingProgress {
  std::string listing;  // code page 932: category and prefecture, "接骨・鍼灸院 - 東京都"
  int shopsDone = 0;    // shop links handled so far in this listing
  int shopCount = 0;    // the shops the listing announces
  // When only the first page of a listing is read: the shops the run takes from it (its shop
  // links, up to the count). nullopt while it is unknown, or when every page is read.
  std::optional<int> firstPageShops;
  // The run's page fetches so far and the time they took, retries included, pauses not.
  int fetchesMade = 0;
  std::chrono::milliseconds fetchTime{0};
  // The pause after each fetch, a longer Crawl-delay of the site's robots.txt included.
  std::chrono::milliseconds pause{0};
};

// The window's status line: listing + " : " + done + "/" + count + "件 取得中..." (code page
// 932).
std::string StatusLine(const ListingProgress& progress);

}  // namespace quelmo
