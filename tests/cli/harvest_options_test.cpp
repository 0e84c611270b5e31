#include "cli/harvest_options.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "cli/harvest_job.h"
#include "common/site_base.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_dir.h"

namespace quelmo {
namespace {

const std::vector<std::string> kMinimal{"--out", "leads", "--category=2", "--pref", "all"};

std::vector<std::string> MinimalWith(std::initializer_list<std::string> more) {
  std::vector<std::string> args = kMinimal;
  args.insert(args.end(), more);
  return args;
}

TEST(ParseCommandLine, AllPrefecturesAndTheDefaults) {
  const ParsedCommandLine parsed = ParseCommandLine(kMinimal);

  ASSERT_EQ(parsed.kind, ParsedCommandLine::Kind::kRun) << parsed.error;
  EXPECT_EQ(parsed.options.outputPath, "leads");  // no ".csv" added: the path as given
  EXPECT_EQ(parsed.options.categories, (std::array<bool, 2>{false, true}));
  for (bool ticked : parsed.options.prefectures) EXPECT_TRUE(ticked);
  EXPECT_EQ(parsed.options.siteBase, kDefaultSiteBase);
  EXPECT_EQ(parsed.options.pause, std::chrono::milliseconds(1000));
  EXPECT_EQ(parsed.options.giveUpAfter, 10);
  // Every newer feature is off unless asked for.
  EXPECT_FALSE(parsed.options.allPages);
  EXPECT_FALSE(parsed.options.resume);
  EXPECT_EQ(parsed.options.encoding, CsvEncoding::kCp932);
  EXPECT_EQ(parsed.options.reportPath, "");
  EXPECT_EQ(parsed.options.proxy, ProxyChoice{});  // direct
  EXPECT_TRUE(BuildRunConditions(parsed.options, "/tmp/page", std::nullopt, {}).obeyRobotsTxt);
}

TEST(ParseCommandLine, EveryOptionInBothForms) {
  const ParsedCommandLine parsed =
      ParseCommandLine({"--category", "1", "--category=2", "--pref=13,1", "--pref", "47", "--site",
                        "http://127.0.0.1:8080/", "--pause-ms=0", "--give-up-after=0",
                        "--all-pages", "--resume", "--encoding", "utf-8", "--report=run.jsonl",
                        "--out=a b.csv", "--proxy=socks5h://127.0.0.1:1080", "--ignore-robots"});

  ASSERT_EQ(parsed.kind, ParsedCommandLine::Kind::kRun) << parsed.error;
  EXPECT_EQ(parsed.options.outputPath, "a b.csv");
  EXPECT_EQ(parsed.options.categories, (std::array<bool, 2>{true, true}));
  EXPECT_TRUE(parsed.options.prefectures[0] && parsed.options.prefectures[12] &&
              parsed.options.prefectures[46]);
  EXPECT_FALSE(parsed.options.prefectures[1]);
  EXPECT_EQ(parsed.options.siteBase, "http://127.0.0.1:8080");
  EXPECT_EQ(parsed.options.pause, std::chrono::milliseconds(0));
  EXPECT_EQ(parsed.options.giveUpAfter, 0);
  EXPECT_TRUE(parsed.options.allPages);
  EXPECT_TRUE(parsed.options.resume);
  EXPECT_EQ(parsed.options.encoding, CsvEncoding::kUtf8);
  EXPECT_EQ(parsed.options.reportPath, "run.jsonl");
  EXPECT_EQ(parsed.options.proxy,
            (ProxyChoice{ProxyChoice::Route::kProxy, "socks5h://127.0.0.1:1080"}));

  const RunConditions conditions = BuildRunConditions(
      parsed.options, "/tmp/page", ResumePoint{{"https://x.test/a/"}, {}, 42}, {});
  EXPECT_TRUE(conditions.allPages);
  EXPECT_EQ(conditions.giveUpAfter, 0);
  ASSERT_TRUE(conditions.resume.has_value());
  EXPECT_EQ(conditions.resume->wholeLinesSize, 42u);
  EXPECT_EQ(conditions.encoding, CsvEncoding::kUtf8);
  EXPECT_FALSE(conditions.obeyRobotsTxt);
}

TEST(ParseCommandLine, AJobNameBecomesAFileNameSoOnlyASafeOneIsTaken) {
  const ParsedCommandLine parsed =
      ParseCommandLine({"--job", "tokyo-2.clinics_v1", "--pause-ms=1500", "--unique"});
  ASSERT_EQ(parsed.kind, ParsedCommandLine::Kind::kRun) << parsed.error;
  EXPECT_EQ(parsed.options.jobName, "tokyo-2.clinics_v1");
  EXPECT_TRUE(parsed.options.unique);
  for (const char* name : {"", ".hidden", "../up", "a/b", "東京", "a b", "a\\b"}) {
    const ParsedCommandLine bad = ParseCommandLine({"--job", name});
    EXPECT_EQ(bad.kind, ParsedCommandLine::Kind::kUsageError) << name;
    EXPECT_NE(bad.error.find("--job の名前が正しくありません"), std::string::npos) << bad.error;
  }
}

TEST(ParseCommandLine, HelpWinsWhereverItStands) {
  EXPECT_EQ(ParseCommandLine({"-h"}).kind, ParsedCommandLine::Kind::kHelp);
  EXPECT_EQ(ParseCommandLine(MinimalWith({"--help"})).kind, ParsedCommandLine::Kind::kHelp);
}

struct ErrorCase {
  std::vector<std::string> args;
  const char* message;
};

TEST(ParseCommandLine, RefusesBadArgumentsWithTheirMessage) {
  const ErrorCase cases[] = {
      {MinimalWith({"stray"}), "不明な引数です: stray"},
      {MinimalWith({"--colour=red"}), "不明なオプションです: --colour"},
      {MinimalWith({"-x"}), "不明なオプションです: -x"},
      {MinimalWith({"--resume=yes"}), "--resume には値を指定できません。"},
      {MinimalWith({"--site"}), "--site には値が必要です。"},
      {{"--out=", "--category=1", "--pref=1"}, "--out には値が必要です。"},
      {MinimalWith({"--out", "again"}), "--out は1回だけ指定できます。"},
      {MinimalWith({"--encoding=utf-8", "--encoding=utf-8"}), "--encoding は1回だけ指定できます。"},
      {MinimalWith({"--category", "3"}), "--category の値が正しくありません（1 または 2）: 3"},
      {MinimalWith({"--pref", "0"}),
       "--pref の値が正しくありません（1〜47 のカンマ区切りか all）: 0"},
      {MinimalWith({"--pref", "1,,2"}),
       "--pref の値が正しくありません（1〜47 のカンマ区切りか all）: 1,,2"},
      {MinimalWith({"--site", "ftp://x"}),
       "--site の値が正しくありません（http または https のアドレス）: ftp://x"},
      {MinimalWith({"--site", "https://user:secret@www.quelmo.jp"}),
       "--site にユーザー名やパスワードは指定できません（サイトには不要です）。"},
      {MinimalWith({"--give-up-after", "-1"}),
       "--give-up-after の値が正しくありません（0 以上のページ数）: -1"},
      {MinimalWith({"--give-up-after", "ten"}),
       "--give-up-after の値が正しくありません（0 以上のページ数）: ten"},
      {MinimalWith({"--pause-ms", "-1"}),
       "--pause-ms の値が正しくありません（0〜86400000 のミリ秒）: -1"},
      {MinimalWith({"--encoding", "sjis"}),
       "--encoding の値が正しくありません（cp932 または utf-8）: sjis"},
      {{"--out", "x", "--pref", "1"}, "分類は1つ以上を選択してください。"},
      {{"--out", "x", "--category", "1"}, "都道府県は1つ以上を選択してください。"},
      {{"--category", "1", "--pref", "1"}, "--out で出力ファイルを指定してください。"},
      {MinimalWith({"--gone", "gone.csv"}), "--gone は --since と一緒に指定してください。"},
      {MinimalWith({"--since", "leads"}),
       "--out と同じファイルを --since や --gone に指定できません: leads"},
      {MinimalWith({"--since", "old.csv", "--gone", "old.csv"}),
       "--since と同じファイルを --gone に指定できません: old.csv"},
      {MinimalWith({"--job", "monthly"}),
       "--out は --job と一緒に指定できません（ジョブのファイルで決まります）。"},
      {{"--job", "monthly", "--pref", "13"},
       "--pref は --job と一緒に指定できません（ジョブのファイルで決まります）。"},
      {{"--job", "monthly", "--since", "old.csv"},
       "--since は --job と一緒に指定できません（ジョブのファイルで決まります）。"},
      // The value is not repeated: it may hold a password.
      {MinimalWith({"--proxy", "http://me:secret@proxy:3128"}),
       "--proxy の値は使えません: ユーザー名やパスワードを含むプロキシは使えません（平文のまま残る"
       "ため）。認証の要らないプロキシを指定してください。"},
      {MinimalWith({"--proxy", "https://proxy:3128"}),
       "--proxy の値は使えません: http://ホスト:ポート、socks5h://ホスト:ポート、system "
       "のいずれかを指定してください。"},
      {MinimalWith({"--proxy=system", "--proxy=system"}), "--proxy は1回だけ指定できます。"},
  };
  for (const ErrorCase& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.args);
    EXPECT_EQ(parsed.kind, ParsedCommandLine::Kind::kUsageError) << c.message;
    EXPECT_EQ(parsed.error, c.message);
  }
}

TEST(ParseCommandLine, AFastPaceOnlyForASiteOnThisMachine) {
  for (const char* site : {"http://127.0.0.1:9", "http://localhost:9", "http://[::1]:9"}) {
    EXPECT_EQ(ParseCommandLine(MinimalWith({"--pause-ms=0", "--site", site})).kind,
              ParsedCommandLine::Kind::kRun)
        << site;
  }
  for (const std::vector<std::string>& args :
       {MinimalWith({"--pause-ms=999"}),
        MinimalWith({"--pause-ms=0", "--site", "http://192.168.1.5:9"})}) {
    const ParsedCommandLine parsed = ParseCommandLine(args);
    EXPECT_EQ(parsed.kind, ParsedCommandLine::Kind::kUsageError);
    EXPECT_NE(parsed.error.find("ループバック"), std::string::npos) << parsed.error;
  }
  EXPECT_EQ(ParseCommandLine(MinimalWith({"--pause-ms=1000"})).kind, ParsedCommandLine::Kind::kRun);
}

// A job's file holds [Site] as qlm.ini does: its Proxy and IgnoreRobots apply, unless given
// beside --job, and a proxy it cannot use is refused naming the file.
TEST(PrepareJobRun, TakesTheProxyAndIgnoreRobotsOfItsFile) {
  const test::TempDir dir;
  const test::ScopedVariable config("XDG_CONFIG_HOME", dir.File("config"));
  std::filesystem::create_directories(dir.File("config/quelmo/jobs"));
  const std::string job = dir.File("config/quelmo/jobs/tokyo.ini");
  const std::string conditions =
      "[Config]\r\nCategory1=1\r\nArea=1\r\n[Job]\r\nOutDir=" + dir.File("out") + "\r\n";
  const struct {
    const char* site;
    std::vector<std::string> args;
    bool ready;
    ProxyChoice proxy;
    bool obeyRobotsTxt;
  } cases[] = {
      {"", {}, true, {}, true},
      {"Proxy=http://127.0.0.1:3128\r\nIgnoreRobots=1\r\n",
       {},
       true,
       {ProxyChoice::Route::kProxy, "http://127.0.0.1:3128"},
       false},
      {"Proxy=http://127.0.0.1:3128\r\n",
       {"--proxy", "system", "--ignore-robots"},
       true,
       {ProxyChoice::Route::kSystem, ""},
       false},
      {"Proxy=http://me:secret@127.0.0.1:3128\r\n", {}, false, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.site);
    test::WriteFileBytes(job, "[Site]\r\n" + std::string(c.site) + conditions);
    std::vector<std::string> args{"--job", "tokyo"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ParsedCommandLine parsed = ParseCommandLine(args);
    ASSERT_EQ(parsed.kind, ParsedCommandLine::Kind::kRun) << parsed.error;
    const Result<JobRun> run = PrepareJobRun(0, parsed.options);
    ASSERT_EQ(static_cast<bool>(run), c.ready);
    if (!run) {
      EXPECT_NE(run.failure().reason.find(job), std::string::npos) << run.failure().reason;
      EXPECT_EQ(run.failure().reason.find("secret"), std::string::npos);
      continue;
    }
    EXPECT_EQ(parsed.options.proxy, c.proxy);
    EXPECT_EQ(parsed.options.obeyRobotsTxt, c.obeyRobotsTxt);
  }
}

// A second run in the same second finds the first one's list (or gone file) and is refused
// before it could write over it.
TEST(PrepareJobRun, RefusesToWriteOverAListOfTheSameSecond) {
  const test::TempDir dir;
  const test::ScopedVariable config("XDG_CONFIG_HOME", dir.File("config"));
  std::filesystem::create_directories(dir.File("config/quelmo/jobs"));
  test::WriteFileBytes(dir.File("config/quelmo/jobs/tokyo.ini"),
                       "[Config]\r\nCategory1=1\r\nArea=1\r\n[Job]\r\nOutDir=" + dir.File("out") +
                           "\r\nNewOnly=1\r\n");
  std::filesystem::create_directories(dir.File("out"));
  for (const std::string end : {".csv", "_掲載終了.csv"}) {
    SCOPED_TRACE(end);
    ParsedCommandLine first = ParseCommandLine({"--job", "tokyo"});
    ASSERT_TRUE(PrepareJobRun(0, first.options));
    const std::string list = first.options.outputPath;
    const std::string written = list.substr(0, list.size() - 4) + end;
    test::WriteFileBytes(written, "rows");

    ParsedCommandLine second = ParseCommandLine({"--job", "tokyo"});
    const Result<JobRun> run = PrepareJobRun(0, second.options);
    ASSERT_FALSE(run);
    EXPECT_NE(run.failure().reason.find(written), std::string::npos) << run.failure().reason;
    EXPECT_EQ(test::ReadFileBytes(written), "rows");
    std::filesystem::remove(written);
  }
}

}  // namespace
}  // namespace quelmo
