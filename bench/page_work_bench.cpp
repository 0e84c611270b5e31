// The engine's own work per page over the pages of a whole run, without the network: reading
// the page file back, the listing or detail scan, and the CSV row written to disk. The pages
// are the demo site's, byte for byte.
//   quelmo_page_work --shops N [--rounds R] [--dump DIR]
// Prints one JSON line: the CPU microseconds per page of each round (read-back, scan, CSV),
// the part of them spent writing the CSV rows (each flushed to the disk), and the
// microseconds per detail page of the scan alone (lines from memory, sixteen values),
// the figure the Python peer is held against. --dump writes the detail pages into DIR for it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "common/page_lines.h"
#include "harvest/csv_file.h"
#include "harvest/csv_format.h"
#include "harvest/listing_page.h"
#include "harvest/shop_page.h"
#include "tools/demo_site/demo_pages.h"
#include "tools/demo_site/demo_shops.h"

namespace {

using namespace quelmo;

struct Page {
  bool listing = false;
  std::string path;  // on the site
  std::string html;
};

double CpuMicros() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The pages of a run over categories 1 and 2 and prefectures 1 and 2, in visiting order.
std::vector<Page> RunPages(int shopsPerListing) {
  std::vector<Page> pages;
  for (int category = 1; category <= 2; ++category) {
    for (int prefecture = 1; prefecture <= 2; ++prefecture) {
      const std::string listing = std::string(demo::CategoryRoot(category)) + "/list/reg_" +
                                  std::to_string(prefecture) + "/";
      pages.push_back({true, listing, demo::RenderDemoPage(listing, shopsPerListing).html});
      for (int number = 1; number <= shopsPerListing; ++number) {
        const std::string path = demo::MakeShop(category, prefecture, number).path;
        pages.push_back({false, path, demo::RenderDemoPage(path, shopsPerListing).html});
      }
    }
  }
  return pages;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One page as the worker handles it once the fetch has written the page file; the CPU time of
// writing the row goes to csvMicros as well.
void HandlePage(const Page& page, const std::string& pageFile, CsvWriter& csv, double& csvMicros) {
  const StopCheck never = [] { return false; };
  const std::vector<std::string> lines = ReadPageLines(pageFile);
  if (page.listing) {
    ReadShopCount(lines, never);
    for (const std::string& line : lines) {
      if (IsShopLinkLine(line)) ShopLinkPath(line);
    }
    return;
  }
  ShopRecord record = ScanShopDetail(lines, never, CsvEncoding::kCp932);
  record.DetailUrl = "http://127.0.0.1" + page.path;
  const double start = CpuMicros();
  csv.WriteLine(FormatCsvRecord(record, CsvEncoding::kCp932));
  csvMicros += CpuMicros() - start;
}

std::string Join(const std::vector<double>& values) {
  std::string out;
  for (const double value : values) {
    if (!out.empty()) out += ",";
    out += std::to_string(value);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int shops = 500;
  int rounds = 5;
  std::string dumpDir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--shops") shops = std::atoi(argv[i + 1]);
    if (name == "--rounds") rounds = std::atoi(argv[i + 1]);
    if (name == "--dump") dumpDir = argv[i + 1];
  }
  const std::vector<Page> pages = RunPages(shops);
  if (!dumpDir.empty()) {
    std::filesystem::create_directories(dumpDir);
    int index = 0;
    for (const Page& page : pages) {
      if (!page.listing) WriteFile(dumpDir + "/" + std::to_string(++index) + ".html", page.html);
    }
  }

  // Each page goes to its own file first, so a round reads files the way the worker does.
  const std::string work =
      std::filesystem::temp_directory_path() / ("quelmo-page-work-" + std::to_string(getpid()));
  std::filesystem::create_directories(work);
  std::vector<std::string> files;
  for (size_t i = 0; i < pages.size(); ++i) {
    files.push_back(work + "/" + std::to_string(i) + ".html");
    WriteFile(files.back(), pages[i].html);
  }

  std::vector<double> enginePerPage;
  std::vector<double> csvPerPage;
  std::vector<double> scanPerPage;
  const StopCheck never = [] { return false; };
  for (int round = 0; round < rounds; ++round) {
    CsvWriter csv;
    csv.Open(work + "/out.csv");
    csv.WriteLine(CsvHeaderLine(CsvEncoding::kCp932));
    double csvMicros = 0;
    const double start = CpuMicros();
    for (size_t i = 0; i < pages.size(); ++i) HandlePage(pages[i], files[i], csv, csvMicros);
    enginePerPage.push_back((CpuMicros() - start) / static_cast<double>(pages.size()));
    csvPerPage.push_back(csvMicros / static_cast<double>(pages.size()));
    csv.Close();

    int details = 0;
    const double scanStart = CpuMicros();
    for (const Page& page : pages) {
      if (page.listing) continue;
      ++details;
      ScanShopDetail(SplitPageLines(page.html), never, CsvEncoding::kCp932);
    }
    scanPerPage.push_back((CpuMicros() - scanStart) / details);
  }
  std::filesystem::remove_all(work);
  std::printf(
      "{\"pages\":%zu,\"engine_us_per_page\":[%s],\"csv_us_per_page\":[%s],"
      "\"scan_us_per_page\":[%s]}\n",
      pages.size(), Join(enginePerPage).c_str(), Join(csvPerPage).c_str(),
      Join(scanPerPage).c_str());
  return 0;
}
