// A listing page as the site writes one: the shop count on the line after its element, then a
// link to each shop's page.
#pragma once

#include <string>
#include <vector>

namespace quelmo::test {

// head goes inside <head> (a next-page link, say).
inline std::string ListingPage(int count, const std::vector<std::string>& shopPaths,
                               const std::string& head = "") {
  std::string html = "<html><head>\n" + head + "\n</head><body>\n<span class=\"count_num\">\n" +
                     std::to_string(count) + "\n</span>\n";
  for (const std::string& shop : shopPaths) {
    html += "<a href=\"" + shop + "\" class=\"shop_detail_link\">shop</a>\n";
  }
  return html + "</body></html>\n";
}

}  // namespace quelmo::test
