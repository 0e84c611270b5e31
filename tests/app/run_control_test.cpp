// Starting, cancelling and closing during a run, and how a run ends, against the site in
// memory: the worker runs for real on its own thread and its steps reach the window through
// the same hand-off as in the program.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>

#include "app/application_setup.h"
#include "harvest/csv_file.h"
#include "harvest/csv_format.h"
#include "tests/app/window_rig.h"
#include "tests/app/without_file_override.h"
#include "tests/support/wait_until.h"

namespace quelmo::test {
namespace {

using Kind = ShellCall::Kind;

const MessageRequest kCancelQuestion{QStringLiteral("取得処理を中断します。\nよろしいですか？"),
                                     QStringLiteral("中断確認"), MessageButtons::YesNo,
                                     MessageIcon::Question, MessageAnswer::Yes};
const MessageRequest kCompletion{
    QStringLiteral("情報の取得が完了しました。\n保存したファイルを開きますか？"),
    QStringLiteral("処理確認"), MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::No};
const MessageRequest kNothingFound{QStringLiteral("該当する情報は見つかりませんでした。"),
                                   QStringLiteral("検索終了"), MessageButtons::Ok,
                                   MessageIcon::Information, MessageAnswer::Ok};

// What a run locks: everything that sets its conditions, and the start button.
const char* const kConditionControls[] = {"chkCtgrAll", "chkSelCtgr1", "chkSelCtgr2",
                                          "chkArea",    "lstArea",     "chkAllPages",
                                          "chkNewOnly", "btnAction",   "btnClear"};

// The test's window replaced by one whose settings file holds settings: the window reads them
// as it opens.
void ReopenWithSettings(std::unique_ptr<WindowRig>& rig, const std::string& settings) {
  rig.reset();
  rig = std::make_unique<WindowRig>();
  rig->writeSettings(settings);
  rig->Open();
}

}  // namespace

class RunControlTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InstallUiFontSubstitutes(); }
  void init() {
    // Threads joined, no call left pending: nothing for Qt to warn about.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    rig_ = std::make_unique<WindowRig>();
    rig_->Open();
  }
  void cleanup() {
    QVERIFY2(!rig_->shell.answersLeft(), "a question the test expected was never asked");
    rig_.reset();
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  }

  void startWithoutCategoryOrPrefecture_onlyTellsWhatIsMissing() {
    rig_->button("btnAction")->click();
    rig_->box("chkSelCtgr2")->click();
    rig_->button("btnAction")->click();
    QCOMPARE(rig_->shell.messages(),
             Messages({ErrorBox(QStringLiteral("分類は1つ以上を選択してください。")),
                       ErrorBox(QStringLiteral("都道府県は1つ以上を選択してください。"))}));
    QCOMPARE(rig_->shell.count(Kind::SaveDialog), 0);
    QVERIFY(!rig_->running());
  }

  void saveDialog_proposesTheFileAndCancelDoesNothing() {
    rig_->chooseTokyoListing();
    rig_->button("btnAction")->click();  // no answer queued: the dialog is cancelled
    QCOMPARE(rig_->shell.calls().size(), size_t{1});
    const SaveFileRequest& asked = rig_->shell.calls()[0].save;
    QCOMPARE(asked.title, QStringLiteral("取得情報の保存先を指定してください"));
    QCOMPARE(asked.filters, (QStringList{QStringLiteral("CSVファイル (*.csv)"),
                                         QStringLiteral("CSVファイル UTF-8（*.csv）")}));
    QCOMPARE(asked.proposedName, QStringLiteral("QUELMO接骨・エステ一覧.csv"));
    QVERIFY(!rig_->running());
    QVERIFY(rig_->site.Visits().empty());
  }

  // A [Site] value the run cannot use is reported with its key; an address that is no web
  // address is shown, a password in either value is not repeated.
  void badSiteSetting_isReportedAndNothingRuns_data() {
    QTest::addColumn<QString>("setting");  // the line in [Site]
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("said");
    QTest::newRow("address not http") << "BaseUrl=ftp://www.quelmo.jp"
                                      << "BaseUrl"
                                      << "ftp://www.quelmo.jp";
    QTest::newRow("address with credentials") << "BaseUrl=https://user:secret@www.quelmo.jp"
                                              << "BaseUrl"
                                              << "ユーザー名やパスワード";
    QTest::newRow("proxy with password") << "Proxy=http://user:secret@proxy:3128"
                                         << "[Site] Proxy"
                                         << "パスワード";
    QTest::newRow("proxy of other scheme") << "Proxy=https://proxy:3128"
                                           << "[Site] Proxy"
                                           << "socks5h://";
    QTest::newRow("proxy without port") << "Proxy=http://proxy"
                                        << "[Site] Proxy"
                                        << "system";
  }

  void badSiteSetting_isReportedAndNothingRuns() {
    QFETCH(QString, setting);
    QFETCH(QString, named);
    QFETCH(QString, said);
    ReopenWithSettings(rig_, "[Site]\n" + setting.toStdString() + "\n");
    rig_->chooseTokyoListing();
    rig_->button("btnAction")->click();
    const Messages shown = rig_->shell.messages();
    QCOMPARE(shown.size(), size_t{1});
    QCOMPARE(shown[0].caption, QStringLiteral("Error"));
    QVERIFY(shown[0].text.contains(named));
    QVERIFY(shown[0].text.contains(said));
    QVERIFY(!shown[0].text.contains(QStringLiteral("secret")));
    QCOMPARE(rig_->shell.count(Kind::SaveDialog), 0);
    QVERIFY(!rig_->running());
  }

  void siteAddressSetting_pointsTheRunElsewhere() {
    ReopenWithSettings(rig_, "[Site]\nBaseUrl=http://127.0.0.1:8080/\n");
    rig_->chooseTokyoListing();
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(rig_->waitUntilIdle());
    const std::vector<std::string> visits = rig_->site.Visits();
    QVERIFY(visits.size() >= 2);
    QCOMPARE(visits[0], "http://127.0.0.1:8080/robots.txt");
    QCOMPARE(visits[1], "http://127.0.0.1:8080/sekkotsu-seitai/list/reg_13/");
    QCOMPARE(rig_->site.Proxy(), ProxyChoice{});  // direct, as without any [Site]
  }

  void proxyAndIgnoreRobotsSettings_reachTheRun() {
    ReopenWithSettings(rig_, "[Site]\nProxy=socks5h://127.0.0.1:1080\nIgnoreRobots=1\n");
    rig_->chooseTokyoListing();
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->site.Proxy(),
             (ProxyChoice{ProxyChoice::Route::kProxy, "socks5h://127.0.0.1:1080"}));
    const std::vector<std::string> visits = rig_->site.Visits();
    QVERIFY(!visits.empty());
    QCOMPARE(visits[0], ListingUrl(1, 13));  // robots.txt not even asked for
  }

  void csvExtension_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "list"
                                  << "list.csv";
    QTest::newRow("other extension") << "list.txt"
                                     << "list.txt.csv";
    QTest::newRow("any case") << "LIST.CsV"
                              << "LIST.CsV";
    QTest::newRow("dotted folder") << "a.csv/list"
                                   << "a.csv/list.csv";
  }

  void csvExtension() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QVERIFY(QDir().mkpath(rig_->path(QStringLiteral("a.csv"))));
    rig_->chooseTokyoListing();
    rig_->start(chosen);
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(LineCount(rig_->readFile(rig_->path(written))), 3);  // header and two shops
    QCOMPARE(rig_->shell.messages(), Messages({kCompletion}));
  }

  void existingFile_isWrittenAnew() {
    rig_->chooseTokyoListing();
    QFile old(rig_->path(QStringLiteral("out.csv")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
    old.close();
    rig_->start(QStringLiteral("out.csv"));  // the dialog itself asked about this name
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.messages(), Messages({kCompletion}));
    QCOMPARE(LineCount(rig_->readFile(rig_->path(QStringLiteral("out.csv")))), 3);
  }

  // A file that already holds this tool's rows in the chosen encoding may be gone on with: Yes
  // fetches only the shops after its rows, No starts over; either way the file ends as one
  // whole run writes it.
  void resumeQuestion_data() {
    QTest::addColumn<QString>("before");  // what out.csv holds: "", "header" or "rows"
    QTest::addColumn<int>("writtenIn");   // the filter of the run that wrote it
    QTest::addColumn<int>("chosenIn");    // the filter chosen now: 0 Shift-JIS, 1 UTF-8
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("yes");
    QTest::newRow("rows, Yes") << "rows" << 0 << 0 << true << true;
    QTest::newRow("rows, No") << "rows" << 0 << 0 << true << false;
    QTest::newRow("UTF-8 rows, Yes") << "rows" << 1 << 1 << true << true;
    QTest::newRow("UTF-8 rows, Shift-JIS chosen") << "rows" << 1 << 0 << false << false;
    QTest::newRow("header alone") << "header" << 0 << 0 << false << false;
    QTest::newRow("no file") << "" << 0 << 0 << false << false;
  }

  void resumeQuestion() {
    QFETCH(QString, before);
    QFETCH(int, writtenIn);
    QFETCH(int, chosenIn);
    QFETCH(bool, asked);
    QFETCH(bool, yes);
    rig_->chooseTokyoListing();
    // Whole runs in both encodings first, for the bytes to expect and to start from.
    std::string whole[2];
    for (int filter : {0, 1}) {
      const QString name = QStringLiteral("whole%1.csv").arg(filter);
      rig_->shell.QueueSaveFileName(rig_->path(name), filter);
      rig_->button("btnAction")->click();
      QVERIFY(rig_->waitUntilIdle());
      whole[filter] = rig_->readFile(rig_->path(name));
    }
    QVERIFY(whole[0] != whole[1]);
    const std::string& written = whole[writtenIn];
    const size_t headerEnd = written.find("\r\n") + 2;
    if (!before.isEmpty()) {
      // A run killed while writing its second row: the first one whole, the second torn.
      const std::string text =
          before == "header" ? written.substr(0, headerEnd)
                             : written.substr(0, written.find("\r\n", headerEnd) + 2) + "\"torn";
      QFile file(rig_->path(QStringLiteral("out.csv")));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(text.data(), static_cast<qint64>(text.size()));
    }
    rig_->site.ClearVisits();
    const size_t messagesBefore = rig_->shell.messages().size();
    if (asked) rig_->shell.QueueAnswer(yes ? MessageAnswer::Yes : MessageAnswer::No);

    rig_->shell.QueueSaveFileName(rig_->path(QStringLiteral("out.csv")), chosenIn);
    rig_->button("btnAction")->click();
    QVERIFY(rig_->waitUntilIdle());

    QCOMPARE(rig_->shell.messages(messagesBefore),
             asked ? Messages({kResumeQuestion, kCompletion}) : Messages({kCompletion}));
    QCOMPARE(rig_->readFile(rig_->path(QStringLiteral("out.csv"))), whole[chosenIn]);
    const std::vector<std::string> visits = rig_->site.Visits();
    const bool firstShopFetched =
        std::find(visits.begin(), visits.end(), ShopUrl(101)) != visits.end();
    QCOMPARE(firstShopFetched, !yes);
    QVERIFY(std::find(visits.begin(), visits.end(), ShopUrl(102)) != visits.end());
  }

  // Going on as the user asked, with what the file holds: lines someone added after the rows,
  // or rows of other conditions, leave the file as it was (the latter once the first shop shows
  // it); a row whose page failed is fetched again and takes its place.
  void resumeRefusedOrRepaired_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("lines added after the rows") << "added";
    QTest::newRow("rows of other conditions") << "other";
    QTest::newRow("a row whose page failed") << "failed";
  }

  void resumeRefusedOrRepaired() {
    QFETCH(QString, kind);
    rig_->chooseTokyoListing();
    rig_->shell.QueueSaveFileName(rig_->path(QStringLiteral("whole.csv")));
    rig_->button("btnAction")->click();
    QVERIFY(rig_->waitUntilIdle());
    const std::string whole = rig_->readFile(rig_->path(QStringLiteral("whole.csv")));
    const size_t headerEnd = whole.find("\r\n") + 2;
    const size_t firstEnd = whole.find("\r\n", headerEnd) + 2;
    const std::string firstRow = whole.substr(headerEnd, firstEnd - headerEnd);
    const std::string secondRow =
        whole.substr(firstEnd, whole.find("\r\n", firstEnd) + 2 - firstEnd);

    const QString out = rig_->path(QStringLiteral("out.csv"));
    QString question = kResumeQuestion.text;
    std::string before;
    Messages told;
    if (kind == "added") {
      before = whole.substr(0, firstEnd) + "memo\n";
      told = {
          ErrorBox(QStringLiteral("出力ファイルの 3 行目がこのツールの行の形ではないため、続きから"
                                  "取得できません: ") +
                   out)};
    } else if (kind == "other") {
      before = whole.substr(0, headerEnd) + secondRow + firstRow;
      told = {ErrorBox(QStringLiteral("このファイルは別の条件で取得したものです。"))};
    } else {
      ShopRecord failed = EmptyShopRecord(CsvEncoding::kCp932);
      failed.DetailUrl = ShopUrl(101);
      before = whole.substr(0, headerEnd) + FormatCsvRecord(failed, CsvEncoding::kCp932) + "\r\n" +
               secondRow + "\"torn";
      question += QStringLiteral("\n取得できなかった 1 件を再取得します。");
      told = {kCompletion};
    }
    QFile file(out);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(before.data(), static_cast<qint64>(before.size()));
    file.close();
    rig_->site.ClearVisits();
    const size_t messagesBefore = rig_->shell.messages().size();
    rig_->shell.QueueAnswer(MessageAnswer::Yes);
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(rig_->waitUntilIdle());

    MessageRequest asked = kResumeQuestion;
    asked.text = question;
    told.insert(told.begin(), asked);
    QCOMPARE(rig_->shell.messages(messagesBefore), told);
    const std::vector<std::string> visits = rig_->site.Visits();
    const auto fetched = [&](int shop) {
      return std::find(visits.begin(), visits.end(), ShopUrl(shop)) != visits.end();
    };
    if (kind == "failed") {
      QCOMPARE(rig_->readFile(out), whole);
      QVERIFY(fetched(101));
      QVERIFY(!fetched(102));
    } else {
      QCOMPARE(rig_->readFile(out), before);
      QVERIFY(!fetched(101) && !fetched(102));
    }
  }

  // Another run holds the file (here the test itself): the window says so, asks nothing more,
  // and leaves the file as it was.
  void fileOfAnotherRun_isRefusedAndLeftAlone_data() {
    QTest::addColumn<bool>("ourRows");
    QTest::newRow("rows of this tool") << true;
    QTest::newRow("another file") << false;
  }

  void fileOfAnotherRun_isRefusedAndLeftAlone() {
    QFETCH(bool, ourRows);
    rig_->chooseTokyoListing();
    const QString out = rig_->path(QStringLiteral("out.csv"));
    if (ourRows) {
      rig_->start(QStringLiteral("out.csv"));
      QVERIFY(rig_->waitUntilIdle());
      rig_->site.ClearVisits();
    } else {
      QFile file(out);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("name,address\r\n");
    }
    const std::string before = rig_->readFile(out);
    const size_t messagesBefore = rig_->shell.messages().size();
    CsvWriter otherRun;
    QCOMPARE(otherRun.Take(out.toStdString(), CsvWriter::Missing::kRefuse), std::nullopt);

    rig_->start(QStringLiteral("out.csv"));
    QCOMPARE(rig_->shell.messages(messagesBefore),
             Messages({ErrorBox(QStringLiteral("このファイルは別の取得処理が使用中です。"))}));
    QVERIFY(!rig_->running());
    QVERIFY(rig_->site.Visits().empty());
    QCOMPARE(rig_->readFile(out), before);
  }

  // The dialog never asked about the name with ".csv" appended, so the window asks.
  void appendedNameExists_asksBeforeWritingOver() {
    rig_->chooseTokyoListing();
    const QString appended = rig_->path(QStringLiteral("list.csv"));
    QFile old(appended);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const MessageRequest question{
        appended + QStringLiteral(" は既に存在します。\n上書きしますか？"),
        QStringLiteral("上書き確認"), MessageButtons::YesNo, MessageIcon::Question,
        MessageAnswer::No};

    rig_->shell.QueueAnswer(MessageAnswer::No);
    rig_->start(QStringLiteral("list"));
    QCOMPARE(rig_->shell.messages(), Messages({question}));
    QVERIFY(!rig_->running());
    QCOMPARE(rig_->readFile(appended), "old");
    QVERIFY(rig_->site.Visits().empty());

    rig_->shell.QueueAnswer(MessageAnswer::Yes);
    rig_->start(QStringLiteral("list"));
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.messages(), Messages({question, question, kCompletion}));
    QCOMPARE(LineCount(rig_->readFile(appended)), 3);
  }

  // An existing file is written anew in place (under its lock), so one that cannot be opened
  // for writing keeps the window idle.
  void fileThatCannotBeOpened_keepsTheWindowIdle() {
    rig_->chooseTokyoListing();
    const QString held = rig_->path(QStringLiteral("out.csv"));
    QFile file(held);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    QVERIFY(::chmod(held.toLocal8Bit().constData(), 0444) == 0);
    {
      const WithoutFileOverride asAnOrdinaryUser;
      QFile probe(held);
      if (probe.open(QIODevice::ReadWrite))
        QSKIP("this system lets the test write a read-only file");
      rig_->start(QStringLiteral("out.csv"));
    }
    QCOMPARE(rig_->readFile(held), std::string("old"));
    QCOMPARE(
        rig_->shell.messages(),
        Messages({ErrorBox(QStringLiteral("選択されたファイルが他のアプリケーションで使用中の為\n"
                                          "開くことができませんでした。"))}));
    QVERIFY(!rig_->running());
    QVERIFY(rig_->button("btnAction")->isEnabled());
    QVERIFY(rig_->site.Visits().empty());
  }

  // While a run goes on: busy cursor, panel locked, the worker's steps on the bar, the status
  // line and the task button; afterwards all of it back to idle.
  void runningWindow_showsProgressAndReturnsToIdle() {
    ServeTwoShopListing(rig_->site, 1, 27, 201);  // 大阪府
    rig_->chooseTokyoListing();
    rig_->toggleRow(26);
    QVERIFY(rig_->startHeldAt(ListingUrl(1, 13)));

    auto* status = rig_->control<QLabel>("lblStatus");
    auto* bar = rig_->control<QProgressBar>("prgBar");
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    for (const char* name : kConditionControls) {
      QVERIFY2(!rig_->control<QWidget>(name)->isEnabled(), name);
    }
    QVERIFY(rig_->button("btnCancel")->isEnabled());
    QCOMPARE(status->text(), QStringLiteral("ページ情報取得中です。しばらくお待ちください。"));
    QCOMPARE(status->x() + status->width(), 326);
    QCOMPARE(bar->maximum(), 2);
    QCOMPARE(bar->value(), 1);

    rig_->site.HoldAt(ShopUrl(202));
    rig_->site.Release();
    QVERIFY(rig_->waitUntilHeld());
    QCOMPARE(status->text(), QStringLiteral("接骨・鍼灸院 - 大阪府 : 1/2件 取得中..."));
    QCOMPARE(status->x() + status->width(), 326);
    QCOMPARE(status->y(), 223);  // where the form places it, as its height
    QCOMPARE(status->height(), 12);
    QCOMPARE(bar->value(), 2);

    rig_->site.Release();
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.messages(), Messages({kCompletion}));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(status->text(), QString());
    QCOMPARE(status->x() + status->width(), 326);
    QCOMPARE(bar->value(), 0);
    for (const char* name : kConditionControls) {
      QVERIFY2(rig_->control<QWidget>(name)->isEnabled(), name);
    }
    QVERIFY(rig_->rowTicked(12) && rig_->rowTicked(26));  // the ticks stay
    using Values = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    QCOMPARE(rig_->taskbar.values, Values({{1, 2}, {2, 2}}));
    QCOMPARE(rig_->taskbar.states, std::vector<TTaskBarProgressState>({tbpsNone}));
  }

  void withoutTaskbar_noTaskbarCall() {
    rig_.reset();
    rig_ = std::make_unique<WindowRig>();
    rig_->Open(false);  // a system too old for taskbar progress
    rig_->chooseTokyoListing();
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(rig_->waitUntilIdle());
    QVERIFY(rig_->taskbar.values.empty());
    QVERIFY(rig_->taskbar.states.empty());
  }

  void completionAnsweredYes_opensTheFile() {
    rig_->chooseTokyoListing();
    rig_->shell.QueueAnswer(MessageAnswer::Yes);
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(rig_->waitUntilIdle());
    std::vector<Kind> kinds;
    for (const ShellCall& call : rig_->shell.calls()) kinds.push_back(call.kind);
    QCOMPARE(kinds, std::vector<Kind>(
                        {Kind::SaveDialog, Kind::Beep, Kind::Flash, Kind::Message, Kind::Open}));
    QCOMPARE(rig_->shell.calls().back().path, rig_->path(QStringLiteral("out.csv")));
    QCOMPARE(rig_->shell.messages(), Messages({kCompletion}));
  }

  void completionAnsweredNo_opensNothing() {
    rig_->chooseTokyoListing();
    rig_->shell.QueueAnswer(MessageAnswer::No);
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.count(Kind::Beep), 1);
    QCOMPARE(rig_->shell.count(Kind::Flash), 1);
    QCOMPARE(rig_->shell.count(Kind::Open), 0);
  }

  // The count in the text, the pages with their outcome in the details.
  void completionWithFailedPages_saysHowManyAndWhich() {
    rig_->chooseTokyoListing();
    for (int i = 0; i < 3; ++i) {  // failures that may pass are asked twice more
      rig_->site.AnswerOnce("/sekkotsu-seitai/shop/101/", {PageOutcome::kServerError, 500});
      rig_->site.AnswerOnce("/sekkotsu-seitai/shop/102/", {PageOutcome::kNoResponse, 0});
    }
    rig_->shell.QueueAnswer(MessageAnswer::No);
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(rig_->waitUntilIdle());
    MessageRequest completion = kCompletion;
    completion.text += QStringLiteral("\n取得できなかったページが 2 件あります。");
    completion.details = QStringLiteral(
        "https://www.quelmo.jp/sekkotsu-seitai/shop/101/ (server error, 500)\n"
        "https://www.quelmo.jp/sekkotsu-seitai/shop/102/ (no response)");
    QCOMPARE(rig_->shell.messages(), Messages({completion}));
    QCOMPARE(LineCount(rig_->readFile(rig_->path(QStringLiteral("out.csv")))), 3);
  }

  void finishedFileGoneBeforeTheAnswer_isReported() {
    rig_->chooseTokyoListing();
    const QString output = rig_->path(QStringLiteral("out.csv"));
    rig_->shell.QueueAnswer(MessageAnswer::Yes, [output] { QFile::remove(output); });
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.messages(),
             Messages({kCompletion,
                       ErrorBox(QStringLiteral("該当するファイルが見つかりませんでした。"))}));
    QCOMPARE(rig_->shell.count(Kind::Open), 0);
  }

  void runWithoutRows_saysNothingWasFound() {
    rig_->box("chkSelCtgr1")->click();
    rig_->toggleRow(0);  // 北海道's listing has no shop
    rig_->site.Serve("/sekkotsu-seitai/list/reg_1/", "<span class=\"count_num\">\n0\n</span>\n");
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.messages(), Messages({kNothingFound}));
    QCOMPARE(LineCount(rig_->readFile(rig_->path(QStringLiteral("out.csv")))), 1);  // header
    QCOMPARE(rig_->shell.count(Kind::Beep), 0);
  }

  // No listing that could be read, and a site that fails page after page: each is told in its
  // own words, never as "nothing found".
  void unreadableOrRefusingSite_isReported_data() {
    QTest::addColumn<int>("prefectures");   // ticked from 北海道 on; the site has none of them
    QTest::addColumn<QString>("hokkaido");  // what 北海道's listing is instead, empty: 404
    QTest::addColumn<int>("visits");        // robots.txt included
    QTest::addColumn<QString>("text");
    const QString unreadable = QStringLiteral(
        "サイトのページを読み取れませんでした。サイトの構成が変わった可能性があります。");
    QTest::newRow("listing not there") << 1 << QString() << 2 << unreadable;
    QTest::newRow("maintenance page")
        << 1 << QStringLiteral("<p>メンテナンス中</p>") << 2 << unreadable;
    QTest::newRow("twelve listings, none there")
        << 12 << QString() << 11
        << QStringLiteral(
               "サイトが応答しないため取得を中断しました。同じファイルを選ぶと続きから取得できます"
               "。");
  }

  void unreadableOrRefusingSite_isReported() {
    QFETCH(int, prefectures);
    QFETCH(QString, hokkaido);
    QFETCH(int, visits);
    QFETCH(QString, text);
    rig_->box("chkSelCtgr1")->click();
    for (int row = 0; row < prefectures; ++row) rig_->toggleRow(row);
    if (!hokkaido.isEmpty())
      rig_->site.Serve("/sekkotsu-seitai/list/reg_1/", hokkaido.toStdString());
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.messages(), Messages({ErrorBox(text)}));
    QCOMPARE(rig_->site.Visits().size(), static_cast<size_t>(visits));
  }

  void unreachableSite_isReported() {
    rig_->chooseTokyoListing();
    rig_->site.SetUnreachable(true);
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(
        rig_->shell.messages(),
        Messages({ErrorBox(QStringLiteral("サイトへのアクセスができませんでした。\r\n"
                                          "しばらく時間を置いてから再度実行してください。"))}));
  }

  // A file the run cannot write, the output file or the page file that every fetch writes
  // beside the program, ends the run with one message naming it.
  void fileTheRunCannotWrite_isNamed_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("named");
    QTest::newRow("output file in a missing folder") << "missing/out.csv"
                                                     << "missing/out.csv";
    QTest::newRow("page file") << "out.csv"
                               << "tmp.dat";
  }

  void fileTheRunCannotWrite_isNamed() {
    QFETCH(QString, chosen);
    QFETCH(QString, named);
    if (named == QStringLiteral("tmp.dat")) {
      // A folder that is not empty where the page file belongs: neither removed nor written.
      QVERIFY(QDir().mkpath(rig_->path(QStringLiteral("tmp.dat/kept"))));
    }
    rig_->chooseTokyoListing();
    rig_->start(chosen);
    QVERIFY(rig_->waitUntilIdle());
    const Messages shown = rig_->shell.messages();
    QCOMPARE(shown.size(), size_t{1});
    QCOMPARE(shown[0].caption, QStringLiteral("Error"));
    const QString opening =
        QStringLiteral("ファイルに書き込めませんでした。\n") + rig_->path(named) + "\n";
    QVERIFY2(shown[0].text.startsWith(opening), qPrintable(shown[0].text));
    QVERIFY(rig_->button("btnAction")->isEnabled());
  }

  void unexpectedFailureInTheRun_isToldAsSuch() {
    rig_->chooseTokyoListing();
    rig_->site.onFetch = [](const std::string&) { throw std::runtime_error("fetcher broke"); };
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.messages(),
             Messages({ErrorBox(
                 QStringLiteral("予期しないエラーで取得を中止しました。\nfetcher broke"))}));
    QVERIFY(rig_->button("btnAction")->isEnabled());
  }

  // An installed copy reads its pages in a folder of the run's own, private, gone at its end.
  void perUser_pageFileInAPrivateFolderOfTheRun() {
    rig_ = std::make_unique<WindowRig>();
    const QString runtime = rig_->path(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    rig_->places = DecideFilePlaces({.exeDir = rig_->appDir(),
                                     .exeDirWritable = false,
                                     .configHome = rig_->appDir() + "config/",
                                     .runtimeDir = runtime.toStdString() + "/"});
    rig_->Open();
    rig_->chooseTokyoListing();
    QVERIFY(rig_->startHeldAt(ShopUrl(102)));
    const QStringList folders = QDir(runtime).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    QVERIFY(folders[0].startsWith(QStringLiteral("quelmo-")));
    struct stat folder {};
    QCOMPARE(::stat(QDir(runtime).filePath(folders[0]).toLocal8Bit().constData(), &folder), 0);
    QCOMPARE(folder.st_mode & 0777, 0700u);
    rig_->site.Release();
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.messages(), Messages({kCompletion}));
    QVERIFY(QDir(runtime).isEmpty());
    QVERIFY(!QFile::exists(rig_->path(QStringLiteral("tmp.dat"))));
  }

  void cancelAnsweredNo_runGoesOn() {
    rig_->chooseTokyoListing();
    QVERIFY(rig_->startHeldAt(ShopUrl(102)));
    rig_->shell.QueueAnswer(MessageAnswer::No);
    rig_->button("btnCancel")->click();
    QVERIFY(rig_->running());
    rig_->site.Release();
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.messages(), Messages({kCancelQuestion, kCompletion}));
    QCOMPARE(LineCount(rig_->readFile(rig_->path(QStringLiteral("out.csv")))), 3);
  }

  void cancelAnsweredYes_endsQuietlyAndKeepsTheRows() {
    ServeTwoShopListing(rig_->site, 1, 27, 201);
    rig_->chooseTokyoListing();
    rig_->toggleRow(26);
    QVERIFY(rig_->startHeldAt(ShopUrl(102)));
    rig_->shell.QueueAnswer(MessageAnswer::Yes);
    rig_->button("btnCancel")->click();
    QVERIFY(rig_->running());            // idle again only at the worker's end notice
    rig_->button("btnCancel")->click();  // while the stop waits: nothing, not even a question
    QCOMPARE(rig_->shell.messages(), Messages({kCancelQuestion}));
    rig_->site.Release();
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.messages(), Messages({kCancelQuestion}));
    QCOMPARE(rig_->control<QLabel>("lblStatus")->text(), QString());
    QCOMPARE(rig_->control<QProgressBar>("prgBar")->value(), 0);
    const std::vector<std::string> requested = rig_->site.Visits();
    QVERIFY(std::find(requested.begin(), requested.end(), ListingUrl(1, 27)) == requested.end());
    QVERIFY(LineCount(rig_->readFile(rig_->path(QStringLiteral("out.csv")))) >= 2);
    QCOMPARE(rig_->taskbar.states, std::vector<TTaskBarProgressState>({tbpsNone}));
  }

  void closeAnsweredNo_runGoesOn() {
    rig_->chooseTokyoListing();
    QVERIFY(rig_->startHeldAt(ShopUrl(102)));
    rig_->shell.QueueAnswer(MessageAnswer::No);
    QVERIFY(!rig_->window().close());
    QVERIFY(rig_->window().isVisible());
    rig_->site.Release();
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.messages(), Messages({kCloseQuestion, kCompletion}));
  }

  void closeAnsweredYes_endsTheProgramAtTheEndNotice() {
    QSignalSpy ended(&rig_->window(), &TFrmMain::applicationEndRequested);
    rig_->chooseTokyoListing();
    QVERIFY(rig_->startHeldAt(ShopUrl(102)));
    rig_->shell.QueueAnswer(MessageAnswer::Yes);
    QVERIFY(!rig_->window().close());  // refused: the program ends once the worker has stopped
    QCOMPARE(ended.count(), 0);
    rig_->button("btnCancel")->click();  // while the close waits: nothing, not even a question
    rig_->site.Release();
    QVERIFY(QTest::qWaitFor([&] { return ended.count() == 1; }));
    QCOMPARE(rig_->shell.messages(), Messages({kCloseQuestion}));
    QVERIFY(rig_->readFile(rig_->path(QStringLiteral("qlm.ini"))).find("Category1=1") !=
            std::string::npos);
    QVERIFY(rig_->taskbar.states.empty());  // the task button is left alone on this path
    QVERIFY(!rig_->button("btnCancel")->isEnabled());
    rig_->Destroy();  // joins the worker
    QCOMPARE(ended.count(), 1);
  }

  void closeDuringAFetch_endsWithoutWaitingForIt() {
    QSignalSpy ended(&rig_->window(), &TFrmMain::applicationEndRequested);
    rig_->chooseTokyoListing();
    // A page that would take until the test's end: only the stop ends its fetch.
    QVERIFY(rig_->startHeldAt(ShopUrl(102), FakeSite::Hold::kUntilReleaseOrStop));
    rig_->shell.QueueAnswer(MessageAnswer::Yes);
    QVERIFY(!rig_->window().close());
    QVERIFY(QTest::qWaitFor([&] { return ended.count() == 1; }));
    QVERIFY(rig_->site.Holding() == false);
    // The shop whose fetch was stopped has no row; the one before it keeps its own.
    QCOMPARE(LineCount(rig_->readFile(rig_->path(QStringLiteral("out.csv")))), 2);
  }

  void closeAfterConfirmedCancel_endsTheProgram() {
    QSignalSpy ended(&rig_->window(), &TFrmMain::applicationEndRequested);
    rig_->chooseTokyoListing();
    QVERIFY(rig_->startHeldAt(ShopUrl(102)));
    rig_->shell.QueueAnswer(MessageAnswer::Yes);
    rig_->button("btnCancel")->click();
    rig_->shell.QueueAnswer(MessageAnswer::Yes);
    QVERIFY(!rig_->window().close());
    rig_->site.Release();
    QVERIFY(QTest::qWaitFor([&] { return ended.count() == 1; }));
    QCOMPARE(rig_->shell.messages(), Messages({kCancelQuestion, kCloseQuestion}));
  }

  // The worker's steps run inside an open box's event loop: its end notice can come while the
  // cancel question is still showing. The run ends as completed; the late Yes changes nothing.
  void endNoticeWhileCancelQuestionIsOpen() {
    rig_->chooseTokyoListing();
    QVERIFY(rig_->startHeldAt(ShopUrl(102)));
    rig_->shell.QueueAnswer(MessageAnswer::Yes, [this] {
      rig_->site.Release();
      QVERIFY(rig_->waitUntilIdle());
    });
    rig_->shell.QueueAnswer(MessageAnswer::No);  // the completion question, opened meanwhile
    rig_->button("btnCancel")->click();
    QCOMPARE(rig_->shell.messages(), Messages({kCancelQuestion, kCompletion}));
    QVERIFY(!rig_->running());
    QVERIFY(rig_->button("btnAction")->isEnabled());

    // The next run is an ordinary one.
    rig_->shell.QueueAnswer(MessageAnswer::No);
    rig_->start(QStringLiteral("again.csv"));
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.messages(), Messages({kCancelQuestion, kCompletion, kCompletion}));
  }

  void writeFailureWhileCloseQuestionIsOpen_isToldOnce() {
    // A folder that is not empty where the page file belongs: the run's first page, its held
    // robots.txt, cannot land.
    QVERIFY(QDir().mkpath(rig_->path(QStringLiteral("tmp.dat/kept"))));
    QSignalSpy ended(&rig_->window(), &TFrmMain::applicationEndRequested);
    rig_->chooseTokyoListing();
    QVERIFY(rig_->startHeldAt(RobotsTxtUrl()));
    rig_->shell.QueueAnswer(MessageAnswer::Yes, [this] {
      rig_->site.Release();
      QVERIFY(rig_->waitUntilIdle());
    });
    rig_->window().close();
    const Messages shown = rig_->shell.messages();
    QCOMPARE(shown.size(), size_t{2});
    QCOMPARE(shown[0], kCloseQuestion);
    QCOMPARE(shown[1].caption, QStringLiteral("Error"));
    QCOMPARE(ended.count(), 1);
  }

  void endNoticeWhileCloseQuestionIsOpen_data() {
    QTest::addColumn<bool>("cancelledFirst");
    QTest::addColumn<bool>("closeConfirmed");
    QTest::newRow("answered Yes") << false << true;
    QTest::newRow("answered No") << false << false;
    QTest::newRow("after a confirmed cancel, answered Yes") << true << true;
    QTest::newRow("after a confirmed cancel, answered No") << true << false;
  }

  void endNoticeWhileCloseQuestionIsOpen() {
    QFETCH(bool, cancelledFirst);
    QFETCH(bool, closeConfirmed);
    QSignalSpy ended(&rig_->window(), &TFrmMain::applicationEndRequested);
    rig_->chooseTokyoListing();
    QVERIFY(rig_->startHeldAt(ShopUrl(102)));
    Messages expected;
    if (cancelledFirst) {
      rig_->shell.QueueAnswer(MessageAnswer::Yes);
      rig_->button("btnCancel")->click();
      expected.push_back(kCancelQuestion);
    }
    rig_->shell.QueueAnswer(closeConfirmed ? MessageAnswer::Yes : MessageAnswer::No, [this] {
      rig_->site.Release();
      QVERIFY(rig_->waitUntilIdle());
    });
    expected.push_back(kCloseQuestion);
    if (!cancelledFirst) {
      rig_->shell.QueueAnswer(MessageAnswer::No);  // the completion question
      expected.push_back(kCompletion);
    }
    rig_->window().close();
    QCOMPARE(rig_->shell.messages(), expected);
    // A confirmed close still ends the program (settings saved) though the run is over.
    QCOMPARE(ended.count(), closeConfirmed ? 1 : 0);
    QCOMPARE(QFile::exists(rig_->path(QStringLiteral("qlm.ini"))), closeConfirmed);
    QVERIFY(!rig_->running());
  }

  void windowDestroyedDuringRun_waitsForTheWorker() {
    rig_->chooseTokyoListing();
    QVERIFY(rig_->startHeldAt(ShopUrl(102)));
    // The held fetch goes on only once the closing window has stopped the run and waits for it.
    FakeSite& site = rig_->site;
    bool stoppedWhileHeld = false;
    std::thread releaser([&] {
      stoppedWhileHeld = WaitUntil([&] { return site.HoldingStopped(); }, std::chrono::seconds(20));
      site.Release();
    });
    rig_->Destroy();
    releaser.join();
    QVERIFY(stoppedWhileHeld);
    QVERIFY(rig_->shell.messages().empty());
  }

 private:
  std::unique_ptr<WindowRig> rig_;
};

}  // namespace quelmo::test

QTEST_MAIN(quelmo::test::RunControlTest)
#include "run_control_test.moc"
