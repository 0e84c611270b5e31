#include "cli/harvest_options.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "common/site_address.h"

namespace quelmo {
namespace {

constexpr std::string_view kNoCategory = "分類は1つ以上を選択してください。";
constexpr std::string_view kNoPrefecture = "都道府県は1つ以上を選択してください。";

// A pause longer than a day is surely a typing mistake; it also keeps the value far from
// overflowing the clock arithmetic.
constexpr long long kMaxPauseMs = 24LL * 60 * 60 * 1000;

std::optional<long long> ParseDecimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "all", or codes 1 to 47 separated by commas. An empty value chooses nothing.
bool ParsePrefectures(std::string_view value, std::array<bool, kPrefectureNames.size()>& chosen) {
  if (value == "all") {
    chosen.fill(true);
    return true;
  }
  if (value.empty()) return true;
  while (true) {
    const size_t comma = value.find(',');
    const std::string_view item = value.substr(0, comma);
    // Plain digits only: no sign, no spaces.
    if (item.empty() || item.find_first_not_of("0123456789") != std::string_view::npos) {
      return false;
    }
    const auto code = ParseDecimal(item);
    if (!code || *code < 1 || *code > static_cast<long long>(kPrefectureNames.size())) {
      return false;
    }
    chosen[*code - 1] = true;
    if (comma == std::string_view::npos) return true;
    value.remove_prefix(comma + 1);
  }
}

ParsedCommandLine UsageError(std::string message) {
  ParsedCommandLine parsed;
  parsed.kind = ParsedCommandLine::Kind::kUsageError;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  HarvestOptions& options = parsed.options;
  options.siteBase = std::string(kDefaultSiteBase);
  bool haveOut = false, haveSite = false, havePause = false;

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      parsed.kind = ParsedCommandLine::Kind::kHelp;
      return parsed;
    }
    if (arg.rfind("--", 0) != 0) return UsageError("不明な引数です: " + arg);

    // Both "--name value" and "--name=value".
    std::string name = arg;
    std::optional<std::string> value;
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    if (name != "--out" && name != "--category" && name != "--pref" && name != "--site" &&
        name != "--pause-ms" && name != "--report") {
      return UsageError("不明なオプションです: " + name);
    }
    if (!value) {
      if (i + 1 >= args.size()) return UsageError(name + " には値が必要です。");
      value = args[++i];
    }

    if (name == "--out") {
      if (haveOut) return UsageError("--out は1回だけ指定できます。");
      if (value->empty()) return UsageError("--out には値が必要です。");
      options.outputPath = *value;
      haveOut = true;
    } else if (name == "--category") {
      if (*value == "1" || *value == "2") {
        options.categories[*value == "1" ? 0 : 1] = true;
      } else {
        return UsageError("--category の値が正しくありません（1 または 2）: " + *value);
      }
    } else if (name == "--pref") {
      if (!ParsePrefectures(*value, options.prefectures)) {
        return UsageError("--pref の値が正しくありません（1〜47 のカンマ区切りか all）: " + *value);
      }
    } else if (name == "--site") {
      if (haveSite) return UsageError("--site は1回だけ指定できます。");
      const auto base = NormalizeSiteBase(*value);
      if (!base) {
        return UsageError("--site の値が正しくありません（http または https のアドレス）: " +
                          *value);
      }
      options.siteBase = *base;
      haveSite = true;
    } else if (name == "--report") {
      if (!options.reportPath.empty()) return UsageError("--report は1回だけ指定できます。");
      if (value->empty()) return UsageError("--report には値が必要です。");
      options.reportPath = *value;
    } else {
      if (havePause) return UsageError("--pause-ms は1回だけ指定できます。");
      const auto ms = ParseDecimal(*value);
      if (!ms || *ms < 0 || *ms > kMaxPauseMs) {
        return UsageError("--pause-ms の値が正しくありません（0〜86400000 のミリ秒）: " + *value);
      }
      options.pause = std::chrono::milliseconds(*ms);
      havePause = true;
    }
  }

  // The same order of checks as the window's start button.
  if (options.categories == decltype(options.categories){}) {
    return UsageError(std::string(kNoCategory));
  }
  if (options.prefectures == decltype(options.prefectures){}) {
    return UsageError(std::string(kNoPrefecture));
  }
  if (!haveOut) return UsageError("--out で出力ファイルを指定してください。");
  parsed.kind = ParsedCommandLine::Kind::kRun;
  return parsed;
}

const std::string& UsageText() {
  static const std::string text =
      "使い方: quelmo-harvest --out FILE --category N [--category N] --pref "
      "CODES\n"
      "                      [--site URL] [--pause-ms MS] [--report FILE]\n"
      "\n"
      "QUELMO の店舗情報を集め、Shift-JIS の CSV ファイルに書き出します。\n"
      "\n"
      "  --out FILE     書き出す CSV "
      "ファイル（指定したパスに作成し、既存の内容は消えます）\n"
      "  --category N   分類: 1 = 接骨・鍼灸院、2 = "
      "マッサージ・エステサロン（繰り返し指定可）\n"
      "  --pref CODES   都道府県コード 1〜47 のカンマ区切り（例: "
      "13,14）、または all\n"
      "  --site URL     サイトのアドレス（http または https、既定: " +
      std::string(kDefaultSiteBase) +
      "）\n"
      "  --pause-ms MS  ページを1つ取得するごとの待ち時間（ミリ秒、既定: "
      "1000）\n"
      "  --report FILE  ページの取得結果を1件1行の JSON で書き出すファイル\n"
      "  -h, --help     この説明を表示します\n"
      "\n"
      "分類は 1、2 "
      "の順に、都道府県はコードの順に、それぞれ1回ずつ取得します。\n"
      "\n"
      "終了コード: 0 書き出し完了（すべてのページを取得）、1 該当なし、2 引数の誤り、\n"
      "            3 サイトにアクセスできない、4 "
      "出力ファイル（または一時ファイル）に書き込めない、\n"
      "            5 書き出し完了（取得できなかったページあり）、6 予期しないエラー、\n"
      "            130 中断（SIGINT / SIGTERM）\n";
  return text;
}

RunConditions BuildRunConditions(const HarvestOptions& options, std::string tempFilePath) {
  RunConditions conditions = CatalogConditions();
  for (size_t c = 0; c < conditions.categories.size(); ++c) {
    conditions.categories[c].ticked = options.categories[c];
  }
  for (size_t p = 0; p < conditions.prefectures.size(); ++p) {
    conditions.prefectures[p].ticked = options.prefectures[p];
  }
  conditions.outputPath = options.outputPath;
  conditions.siteBase = options.siteBase;
  conditions.tempFilePath = std::move(tempFilePath);
  conditions.pauseAfterFetch = options.pause;
  return conditions;
}

}  // namespace quelmo
