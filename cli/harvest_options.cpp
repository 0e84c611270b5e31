#include "cli/harvest_options.h"

#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include <getopt.h>

#include "cli/harvest_job.h"
#include "cli/program_name.h"
#include "common/site_base.h"
#include "common/site_link.h"
#include "platform/files.h"
#include "platform/whole_number.h"

namespace quelmo {
namespace {

constexpr std::string_view kNoCategory = "分類は1つ以上を選択してください。";
constexpr std::string_view kNoPrefecture = "都道府県は1つ以上を選択してください。";

// A pause longer than a day is surely a typing mistake; it also keeps the value far from
// overflowing the clock arithmetic.
constexpr long long kMaxPauseMs = 24LL * 60 * 60 * 1000;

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
    const auto code = ParseWholeNumber<long long>(item);
    if (!code || *code < 1 || *code > static_cast<long long>(kPrefectureNames.size())) {
      return false;
    }
    chosen[*code - 1] = true;
    if (comma == std::string_view::npos) return true;
    value.remove_prefix(comma + 1);
  }
}

enum OptionId : int {
  kOptHelp = 'h',
  kOptOut = 256,
  kOptVersion,
  kOptCategory,
  kOptPref,
  kOptSite,
  kOptPauseMs,
  kOptGiveUpAfter,
  kOptAllPages,
  kOptResume,
  kOptEncoding,
  kOptReport,
  kOptUnique,
  kOptSince,
  kOptGone,
  kOptJob,
  kOptProxy,
  kOptIgnoreRobots,
};

constexpr option kLongOptions[] = {
    {"out", required_argument, nullptr, kOptOut},
    {"category", required_argument, nullptr, kOptCategory},
    {"pref", required_argument, nullptr, kOptPref},
    {"site", required_argument, nullptr, kOptSite},
    {"pause-ms", required_argument, nullptr, kOptPauseMs},
    {"give-up-after", required_argument, nullptr, kOptGiveUpAfter},
    {"all-pages", no_argument, nullptr, kOptAllPages},
    {"resume", no_argument, nullptr, kOptResume},
    {"encoding", required_argument, nullptr, kOptEncoding},
    {"report", required_argument, nullptr, kOptReport},
    {"unique", no_argument, nullptr, kOptUnique},
    {"since", required_argument, nullptr, kOptSince},
    {"gone", required_argument, nullptr, kOptGone},
    {"job", required_argument, nullptr, kOptJob},
    {"proxy", required_argument, nullptr, kOptProxy},
    {"ignore-robots", no_argument, nullptr, kOptIgnoreRobots},
    {"help", no_argument, nullptr, kOptHelp},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
};

// "--name" of an option, for messages; empty for an id that is none of ours.
std::string OptionName(int id) {
  for (const option& o : kLongOptions) {
    if (o.name != nullptr && o.val == id) return std::string("--") + o.name;
  }
  return {};
}

// The argument as the user typed it, without a "=value" part.
std::string WithoutValue(const char* arg) {
  const std::string text(arg);
  return text.substr(0, text.find('='));
}

// Options that take a value and may be given once; the others may repeat.
bool GivenTwice(int id, std::set<int>& seen) {
  const bool once = id == kOptOut || id == kOptSite || id == kOptPauseMs || id == kOptGiveUpAfter ||
                    id == kOptEncoding || id == kOptReport || id == kOptSince || id == kOptGone ||
                    id == kOptJob || id == kOptProxy;
  return once && !seen.insert(id).second;
}

// What is wrong with an option or with the options together: one line for the user, UTF-8.
using UsageProblem = std::optional<std::string>;

UsageProblem SetPath(int id, const std::string& value, std::string& path) {
  if (value.empty()) return OptionName(id) + " には値が必要です。";
  path = value;
  return std::nullopt;
}

UsageProblem SetCategory(const std::string& value, HarvestOptions& options) {
  if (value != "1" && value != "2") {
    return "--category の値が正しくありません（1 または 2）: " + value;
  }
  options.categories[value == "1" ? 0 : 1] = true;
  return std::nullopt;
}

UsageProblem SetPrefectures(const std::string& value, HarvestOptions& options) {
  if (ParsePrefectures(value, options.prefectures)) return std::nullopt;
  return "--pref の値が正しくありません（1〜47 のカンマ区切りか all）: " + value;
}

UsageProblem SetSite(const std::string& value, HarvestOptions& options) {
  // The value is not repeated: it holds a password.
  if (CarriesCredentials(value)) {
    return "--site にユーザー名やパスワードは指定できません（サイトには不要です）。";
  }
  std::optional<std::string> base = NormalizeSiteBase(value);
  if (!base) return "--site の値が正しくありません（http または https のアドレス）: " + value;
  options.siteBase = std::move(*base);
  options.siteGiven = true;
  return std::nullopt;
}

UsageProblem SetPause(const std::string& value, HarvestOptions& options) {
  const auto ms = ParseWholeNumber<long long>(value);
  if (!ms || *ms < 0 || *ms > kMaxPauseMs) {
    return "--pause-ms の値が正しくありません（0〜86400000 のミリ秒）: " + value;
  }
  options.pause = std::chrono::milliseconds(*ms);
  return std::nullopt;
}

UsageProblem SetGiveUpAfter(const std::string& value, HarvestOptions& options) {
  const auto pages = ParseWholeNumber<int>(value);
  if (!pages || *pages < 0) {
    return "--give-up-after の値が正しくありません（0 以上のページ数）: " + value;
  }
  options.giveUpAfter = *pages;
  return std::nullopt;
}

UsageProblem SetEncoding(const std::string& value, HarvestOptions& options) {
  if (value == "cp932") {
    options.encoding = CsvEncoding::kCp932;
  } else if (value == "utf-8") {
    options.encoding = CsvEncoding::kUtf8;
  } else {
    return "--encoding の値が正しくありません（cp932 または utf-8）: " + value;
  }
  return std::nullopt;
}

// The value is not repeated: it may hold a password.
UsageProblem SetProxy(const std::string& value, HarvestOptions& options) {
  Result<ProxyChoice> proxy = ParseProxyChoice(value);
  if (!proxy) return "--proxy の値は使えません: " + proxy.failure().reason;
  options.proxy = std::move(*proxy);
  return std::nullopt;
}

// One option of ours with its value ("" for an option without one) into options.
UsageProblem ApplyOption(int id, const std::string& value, HarvestOptions& options) {
  switch (id) {
    case kOptOut:
      return SetPath(id, value, options.outputPath);
    case kOptCategory:
      return SetCategory(value, options);
    case kOptPref:
      return SetPrefectures(value, options);
    case kOptSite:
      return SetSite(value, options);
    case kOptPauseMs:
      return SetPause(value, options);
    case kOptGiveUpAfter:
      return SetGiveUpAfter(value, options);
    case kOptAllPages:
      options.allPages = true;
      return std::nullopt;
    case kOptResume:
      options.resume = true;
      return std::nullopt;
    case kOptEncoding:
      return SetEncoding(value, options);
    case kOptReport:
      return SetPath(id, value, options.reportPath);
    case kOptUnique:
      options.unique = true;
      return std::nullopt;
    case kOptSince:
      return SetPath(id, value, options.sincePath);
    case kOptGone:
      return SetPath(id, value, options.gonePath);
    case kOptJob:
      if (!IsJobName(value)) {
        return "--job の名前が正しくありません（英数字と - _ .、先頭の . は不可、100 文字まで）: " +
               value;
      }
      options.jobName = value;
      return std::nullopt;
    case kOptProxy:
      return SetProxy(value, options);
    case kOptIgnoreRobots:
      options.obeyRobotsTxt = false;
      return std::nullopt;
  }
  return std::nullopt;
}

// What getopt_long answered for the word at argv[optind - 1], other than --help and --version:
// a problem it found, an option given twice, or the option applied to options.
UsageProblem ReadOption(int id, char* const* argv, std::set<int>& seen, HarvestOptions& options) {
  if (id == '?') {
    // glibc names a known option given a value it does not take by its id, an unknown long
    // one by 0 and an unknown short one by its letter.
    if (!OptionName(optopt).empty()) return OptionName(optopt) + " には値を指定できません。";
    const std::string unknown = optopt != 0 ? "-" + std::string(1, static_cast<char>(optopt))
                                            : WithoutValue(argv[optind - 1]);
    return "不明なオプションです: " + unknown;
  }
  if (id == ':') return OptionName(optopt) + " には値が必要です。";
  if (GivenTwice(id, seen)) return OptionName(id) + " は1回だけ指定できます。";
  return ApplyOption(id, optarg != nullptr ? optarg : "", options);
}

// A job's file names what these options would: they cannot be given beside --job.
UsageProblem CheckJobOptions(const HarvestOptions& options) {
  const std::pair<bool, const char*> givens[] = {
      {!options.outputPath.empty(), "--out"},
      {options.categories != decltype(options.categories){}, "--category"},
      {options.prefectures != decltype(options.prefectures){}, "--pref"},
      {options.resume, "--resume"},
      {!options.sincePath.empty(), "--since"},
      {!options.gonePath.empty(), "--gone"},
  };
  for (const auto& [given, name] : givens) {
    if (given)
      return std::string(name) +
             " は --job と一緒に指定できません（ジョブのファイルで決まります）。";
  }
  return std::nullopt;
}

// getopt_long wants a mutable argv with the program's name in front, ending in a null pointer.
class GetoptArgv {
 public:
  explicit GetoptArgv(const std::vector<std::string>& args) : words_{std::string(kProgramName)} {
    words_.insert(words_.end(), args.begin(), args.end());
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char* const* argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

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
  GetoptArgv words(args);
  // "+": stop at the first word that is not an option; ":": report a missing value as ':'.
  // opterr 0: every message is ours, in Japanese. optind 0 resets glibc's scan state.
  opterr = 0;
  optind = 0;
  std::set<int> seen;
  for (int id;
       (id = getopt_long(words.argc(), words.argv(), "+:h", kLongOptions, nullptr)) != -1;) {
    if (id == kOptHelp || id == kOptVersion) {
      parsed.kind =
          id == kOptHelp ? ParsedCommandLine::Kind::kHelp : ParsedCommandLine::Kind::kVersion;
      return parsed;
    }
    if (UsageProblem problem = ReadOption(id, words.argv(), seen, options)) {
      return UsageError(std::move(*problem));
    }
  }
  if (optind < words.argc()) {
    return UsageError(std::string("不明な引数です: ") + words.argv()[optind]);
  }
  // A job's conditions are checked once its file has been read.
  UsageProblem problem =
      options.jobName.empty() ? CheckRunOptions(options) : CheckJobOptions(options);
  if (problem) return UsageError(std::move(*problem));
  parsed.kind = ParsedCommandLine::Kind::kRun;
  return parsed;
}

std::optional<std::string> CheckRunOptions(const HarvestOptions& options) {
  if (options.categories == decltype(options.categories){}) return std::string(kNoCategory);
  if (options.prefectures == decltype(options.prefectures){}) return std::string(kNoPrefecture);
  if (options.outputPath.empty()) return "--out で出力ファイルを指定してください。";
  // The real site gets one page a second at most; only a site on this machine may go faster.
  if (options.pause < kPauseAfterFetch && !IsLoopbackAddress(options.siteBase)) {
    return "--pause-ms を 1000 未満にできるのは、ループバック（127.0.0.0/8、::1、localhost）の"
           "サイトだけです: " +
           std::to_string(options.pause.count());
  }
  if (!options.gonePath.empty() && options.sincePath.empty() && options.jobName.empty()) {
    return "--gone は --since と一緒に指定してください。";
  }
  return CheckFilesApart(options);
}

std::optional<std::string> CheckFilesApart(const HarvestOptions& options) {
  for (const std::string* other : {&options.sincePath, &options.gonePath}) {
    if (!other->empty() && SameFile(*other, options.outputPath)) {
      return "--out と同じファイルを --since や --gone に指定できません: " + *other;
    }
  }
  if (!options.sincePath.empty() && SameFile(options.sincePath, options.gonePath)) {
    return "--since と同じファイルを --gone に指定できません: " + options.gonePath;
  }
  return std::nullopt;
}

// Each line fits a terminal of 80 columns, a Japanese character taking two.
const std::string& UsageText() {
  static const std::string text =
      "使い方: quelmo-harvest --out FILE --category N [--category N] --pref CODES\n"
      "                       [--site URL] [--pause-ms MS] [--give-up-after N]\n"
      "                       [--all-pages] [--resume] [--encoding cp932|utf-8]\n"
      "                       [--report FILE] [--unique]\n"
      "                       [--since OLD.csv [--gone FILE]]\n"
      "                       [--proxy URL|system] [--ignore-robots]\n"
      "        quelmo-harvest --job NAME [--site URL] [--pause-ms MS]\n"
      "                       [--give-up-after N] [--all-pages]\n"
      "                       [--encoding cp932|utf-8] [--report FILE] [--unique]\n"
      "                       [--proxy URL|system] [--ignore-robots]\n"
      "        quelmo-harvest --help | --version\n"
      "\n"
      "QUELMO の店舗情報を集め、CSV ファイル（Shift-JIS または UTF-8）に書き出します。\n"
      "\n"
      "  --out FILE     書き出す CSV ファイル（新しく作成し、既存の内容は消えます。\n"
      "                 --resume では続きを書き足します）\n"
      "  --category N   分類: 1 = 接骨・鍼灸院、2 = マッサージ・エステサロン\n"
      "                 （繰り返し指定可）\n"
      "  --pref CODES   都道府県コード 1〜47 のカンマ区切り（例: 13,14）、または all\n"
      "  --site URL     サイトのアドレス（http または https、\n"
      "                 既定: " +
      std::string(kDefaultSiteBase) +
      "）\n"
      "  --pause-ms MS  ページを1つ取得するごとの待ち時間（ミリ秒、既定: 1000。\n"
      "                 1000 未満はループバックのサイトのみ）\n"
      "  --give-up-after N\n"
      "                 取得できないページが N 件続いたら中断します（既定: 10、\n"
      "                 0 は中断しない）\n"
      "  --all-pages    一覧の次のページ（rel=\"next\"）もたどり、全ページを取得します\n"
      "  --resume       既存の出力ファイルの続きから取得します（取得済みの店舗は\n"
      "                 読みません）\n"
      "  --encoding E   出力の文字コード: cp932（既定）または utf-8（BOM 付き）\n"
      "  --report FILE  ページの取得結果を1件1行の JSON で書き出すファイル\n"
      "  --unique       同じ店舗は何度リンクされていても1回だけ取得し、1行だけ\n"
      "                 書き出します\n"
      "  --since OLD    以前にこのツールで書き出した CSV にない店舗だけを取得し、\n"
      "                 書き出します（--unique を含む）\n"
      "  --gone FILE    OLD の行のうち、最後まで読んだ一覧から掲載がなくなった\n"
      "                 店舗の行を書き出すファイル\n"
      "  --job NAME     ジョブのファイル $XDG_CONFIG_HOME/quelmo/jobs/NAME.ini\n"
      "                 （~/.config/quelmo/jobs/NAME.ini）の条件で取得し、\n"
      "                 [Job] OutDir に NAME_日時.csv を書き出します（NewOnly=1\n"
      "                 では新しい店舗だけと NAME_日時_掲載終了.csv）\n"
      "  --proxy P      接続に使うプロキシ: http://HOST:PORT、socks5h://HOST:PORT、\n"
      "                 system（環境変数 https_proxy 等に従う）のいずれか。既定は直接\n"
      "  --ignore-robots\n"
      "                 robots.txt を読まず従わない（自分のサイトか許可のある時のみ）\n"
      "  -h, --help     この説明を表示します\n"
      "  --version      プログラム名とバージョンを表示します\n"
      "\n"
      "分類は 1、2 の順に、都道府県はコードの順に、それぞれ1回ずつ取得します。\n"
      "\n"
      "終了コード: 0 書き出し完了（すべてのページを取得）、1 該当なし、2 引数の誤り、\n"
      "            3 サイトにアクセスできない・ページを読み取れない・途中で中断した\n"
      "              （書き出しなし）、\n"
      "            4 出力ファイル（または一時ファイル）に書き込めない・使用中、\n"
      "            5 書き出し完了（取得できなかったページあり、または途中で中断）、\n"
      "            6 予期しないエラー、130 中断（SIGINT / SIGTERM / SIGHUP / SIGQUIT）\n";
  return text;
}

RunConditions BuildRunConditions(const HarvestOptions& options, std::string tempFilePath,
                                 std::optional<ResumePoint> resume,
                                 std::optional<PreviousList> since) {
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
  conditions.giveUpAfter = options.giveUpAfter;
  conditions.allPages = options.allPages;
  conditions.resume = std::move(resume);
  conditions.encoding = options.encoding;
  conditions.unique = options.unique;
  conditions.since = std::move(since);
  conditions.gonePath = options.gonePath;
  // A job writes its gone file only when a shop left, so its folder does not fill with empty
  // ones; a file named on the command line is always written, so it is never one of last month.
  conditions.goneFileOnlyWhenAny = !options.jobName.empty();
  conditions.obeyRobotsTxt = options.obeyRobotsTxt;
  return conditions;
}

}  // namespace quelmo
