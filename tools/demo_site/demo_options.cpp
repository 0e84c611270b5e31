/*
 * Turns the quelmo-demo-site command line into DemoOptions. ParseDemoOptions walks the arguments
 * in pairs and hands each option name and the value after it to ReadOption. ReadOption checks the
 * value with the range-limited number reader, the percent reader or the fault-name table, and
 * writes it into the settings only when it is valid. Parsing stops at the first help flag or the
 * first bad pair and reports that pair's text. DemoUsageText holds the help in Japanese.
 */
#include "tools/demo_site/demo_options.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/files.h"
#include "platform/whole_number.h"

namespace quelmo::demo {
namespace {

// The range check is inclusive, and an empty input stays empty, so a parse failure and an
// out-of-range value both come back as absent.
template <typename Number>
std::optional<Number> InRange(std::optional<Number> value, Number low, Number high) {
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

// Number is deduced from low and high, so ReadNumber(value, 0, 65535) parses an int, while --seed
// names uint64_t to reach UINT64_MAX.
template <typename Number>
std::optional<Number> ReadNumber(std::string_view text, Number low, Number high) {
  return InRange(ParseWholeNumber<Number>(text), low, high);
}

// A rate may have decimals ("2.5").
std::optional<double> ReadPercent(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects empty text and any trailing text, so "2.5%" or "2.5 " fails.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Accepts 0 to 100 inclusive, and callers divide by 100 to store a share, so 2.5 becomes 0.025.
  return InRange<double>(value, 0.0, 100.0);
}

// Splits on commas, so "slow,404" gives {kSlow, kNotFound}. An empty item at the start or between
// commas fails the whole list, while a single trailing comma just ends it.
std::optional<std::vector<FaultKind>> ReadKinds(std::string_view list) {
  std::vector<FaultKind> kinds;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const auto kind = FaultByName(list.substr(0, comma));
    // Refusing kNone keeps the drawn kinds to real faults.
    if (!kind || *kind == FaultKind::kNone) return std::nullopt;
    kinds.push_back(*kind);
    list = comma == std::string_view::npos ? "" : list.substr(comma + 1);
  }
  // An empty value yields no kinds and fails.
  if (kinds.empty()) return std::nullopt;
  return kinds;
}

// Reads one option and its value into options; false when either is wrong.
bool ReadOption(std::string_view name, std::string_view value, DemoOptions& options) {
  FaultSettings& faults = options.settings.faults;
  using std::chrono::milliseconds;
  // Port 0 is accepted; the usage text calls it a free port.
  if (name == "--port") {
    const auto port = ReadNumber(value, 0, 65535);
    if (port) options.port = *port;
    return port.has_value();
  }
  if (name == "--shops") {
    const auto shops = ReadNumber(value, 1, kMaxShopsPerListing);
    if (shops) options.settings.shopsPerListing = *shops;
    return shops.has_value();
  }
  if (name == "--fault-rate") {
    const auto percent = ReadPercent(value);
    if (percent) faults.rate = *percent / 100;
    return percent.has_value();
  }
  if (name == "--seed") {
    const auto seed = ReadNumber<uint64_t>(value, 0, UINT64_MAX);
    if (seed) faults.seed = *seed;
    return seed.has_value();
  }
  if (name == "--faults") {
    const auto kinds = ReadKinds(value);
    if (kinds) faults.kinds = *kinds;
    return kinds.has_value();
  }
  if (name == "--fault") {
    // Splits at the last '=', so a path holding '=' keeps it: "/a?x=1=404" maps "/a?x=1" to
    // kNotFound.
    const size_t equals = value.rfind('=');
    const auto kind =
        equals == std::string_view::npos ? std::nullopt : FaultByName(value.substr(equals + 1));
    // The path must start with '/'. A repeated path keeps its last kind. A kind of none is allowed
    // and keeps that path fault-free, since Choose returns the rule before drawing.
    if (kind && value.starts_with("/")) faults.byPath[std::string(value.substr(0, equals))] = *kind;
    return kind && value.starts_with("/");
  }
  if (name == "--slow-ms" || name == "--stall-ms") {
    const auto ms = ReadNumber(value, 0, 3'600'000);
    // One reader serves both options, and the conditional picks which field gets the value, capped
    // at 3,600,000 ms, one hour.
    if (ms) (name == "--slow-ms" ? faults.slowDelay : faults.stallTime) = milliseconds(*ms);
    return ms.has_value();
  }
  if (name == "--retry-after") {
    // Capped at 86,400 seconds, one day.
    const auto seconds = ReadNumber(value, 0, 86'400);
    if (seconds) faults.retryAfterSeconds = *seconds;
    return seconds.has_value();
  }
  if (name == "--turnover") {
    const auto percent = ReadPercent(value);
    if (percent) options.settings.turnover.share = *percent / 100;
    return percent.has_value();
  }
  if (name == "--generation") {
    const auto generation = ReadNumber(value, 1, kMaxGeneration);
    if (generation) options.settings.turnover.generation = *generation;
    return generation.has_value();
  }
  if (name == "--robots") {
    // An empty file is fine: an empty robots.txt allows everything.
    const Result<std::string> text = ReadWholeFile(std::string(value), MissingFile::kFails);
    if (text) options.settings.robotsTxt = *text;
    return static_cast<bool>(text);
  }
  if (name == "--record") {
    // An empty value is stored but fails the option, and RequestRecord::Open treats an empty path
    // as no record.
    options.settings.recordPath = std::string(value);
    return !value.empty();
  }
  // An unknown name fails, and ParseDemoOptions reports it together with the value after it.
  return false;
}

}  // namespace

ParsedDemoOptions ParseDemoOptions(const std::vector<std::string>& args) {
  ParsedDemoOptions parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help wins only if it comes before a bad pair, and the arguments after it are not read.
    if (arg == "-h" || arg == "--help") {
      parsed.kind = ParsedDemoOptions::Kind::kHelp;
      return parsed;
    }
    // This is the only option that takes no value.
    if (arg == "--no-keep-alive") {
      parsed.options.settings.keepAlive = false;
      continue;
    }
    // An option given as the last argument has no value and fails alone; otherwise the error holds
    // the option and its value, such as "--port 70000".
    if (i + 1 >= args.size() || !ReadOption(arg, args[i + 1], parsed.options)) {
      parsed.error = i + 1 < args.size() ? arg + " " + args[i + 1] : arg;
      return parsed;
    }
    // Skips the value that ReadOption consumed.
    ++i;
  }
  // kind stays kError until here, so each earlier return other than help reports an error.
  parsed.kind = ParsedDemoOptions::Kind::kRun;
  return parsed;
}

// The option names listed here match those that ReadOption accepts.
const char* DemoUsageText() {
  return "使い方: quelmo-demo-site [--port N] [--shops N] [--fault-rate PERCENT] [--seed N]\n"
         "         [--faults KIND,...] [--fault PATH=KIND]... [--slow-ms MS] [--stall-ms MS]\n"
         "         [--retry-after S] [--turnover PERCENT] [--generation N] [--robots FILE]\n"
         "         [--record FILE] [--no-keep-alive]\n"
         "127.0.0.1 でデモ用の QUELMO を公開し、そのアドレスを表示します（既定: 空きポート）。\n"
         "Ctrl+C で終了します。\n"
         "  --shops N         どの一覧も N 件の店舗を持つ（1〜5000。既定: 都道府県ごとの件数）\n"
         "  --fault-rate P    P % の要求に障害を起こす（--seed で再現）\n"
         "  --faults K,...    起こす障害の種類: slow stall reset silent 404 500 503\n"
         "                    503-retry-after bad-utf8 zero-bytes 5mb（既定: すべて）\n"
         "  --fault PATH=K    PATH への要求には常に障害 K を起こす\n"
         "  --slow-ms MS      slow の遅れ（既定 2000）\n"
         "  --stall-ms MS     stall・silent が黙っている時間（既定 120000）\n"
         "  --retry-after S   503-retry-after の Retry-After 秒数（既定 1）\n"
         "  --turnover P      一覧の 1 ページ目が取得し直されるたびに、その一覧の店舗の\n"
         "                    P % を新しい店舗に入れ替える（--seed で再現。既定 0）。\n"
         "                    いなくなった店舗の詳細ページは 404 を返す\n"
         "  --generation N    どの一覧も N 世代目の店舗から始める（1〜100。1: 入れ替え前）\n"
         "  --robots FILE     /robots.txt として FILE の内容を返す（既定: すべて許可）\n"
         "  --record FILE     要求ごとに送ったものと障害を JSON 行で記録する\n"
         "  --no-keep-alive   1 接続 1 要求\n";
}

}  // namespace quelmo::demo
