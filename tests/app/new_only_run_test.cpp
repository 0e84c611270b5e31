// A run of new shops only: the previous file asked for after the save dialog, only the shops it
// lacks fetched, the rows of shops that left written beside the output, and both counts told.
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

#include <unistd.h>

#include "app/application_setup.h"
#include "tests/app/window_rig.h"

namespace quelmo::test {
namespace {

using Kind = ShellCall::Kind;

MessageRequest Completion(const QString& counts) {
  return {
      QStringLiteral("情報の取得が完了しました。\n%1\n保存したファイルを開きますか？").arg(counts),
      QStringLiteral("処理確認"), MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::No};
}

// The lines of a CSV text, CR LF kept off.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

// The listing of 東京都 linking shops firstShopId and firstShopId + 1, whose pages give an address
// in Tokyo: a shop of it that the listing no longer links has left.
void ServeTokyoListing(FakeSite& site, int firstShopId) {
  ServeTwoShopListing(site, 1, 13, firstShopId);
  for (int shop = firstShopId; shop < firstShopId + 2; ++shop) {
    const std::string id = std::to_string(shop);
    site.Serve("/sekkotsu-seitai/shop/" + id + "/",
               "<div class=\"staticMap\">\n<img src=\"/map.png\">\n〒150-0001　東京都渋谷区" + id +
                   "\n</div>\n<table>\n<th>施設名</th>\n<td>\n店" + id + "\n</td>\n</table>\n");
  }
}

}  // namespace

class NewOnlyRunTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InstallUiFontSubstitutes(); }
  void init() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    rig_ = std::make_unique<WindowRig>();
    rig_->Open();
    // A first, full run: 東京都 links shops 101 and 102.
    rig_->chooseTokyoListing();
    ServeTokyoListing(rig_->site, 101);
    rig_->start(QStringLiteral("first.csv"));
    QVERIFY(rig_->waitUntilIdle());
    first_ = rig_->readFile(rig_->path(QStringLiteral("first.csv")));
    QCOMPARE(Lines(first_).size(), size_t{3});
    rig_->box("chkNewOnly")->click();
  }
  void cleanup() {
    QVERIFY2(!rig_->shell.answersLeft(), "a question the test expected was never asked");
    rig_.reset();
  }

  // Shop 101 has left and 103 is new: only 103 is fetched, 101's row goes beside the output.
  void previousFile_fetchesOnlyNewShopsAndWritesTheGoneRows() {
    ServeTokyoListing(rig_->site, 102);
    rig_->site.ClearVisits();
    const size_t before = rig_->shell.messages().size();
    rig_->shell.QueueOpenFileName(rig_->path(QStringLiteral("first.csv")));
    rig_->start(QStringLiteral("second.csv"));
    QVERIFY(rig_->waitUntilIdle());

    const std::vector<ShellCall>& calls = rig_->shell.calls();
    const auto dialog = std::find_if(calls.begin(), calls.end(),
                                     [](const ShellCall& c) { return c.kind == Kind::OpenDialog; });
    QVERIFY(dialog != calls.end());
    QVERIFY(std::prev(dialog)->kind == Kind::SaveDialog);  // asked after the save dialog
    QCOMPARE(dialog->open.title, QStringLiteral("前回のファイルを選択"));
    QCOMPARE(dialog->open.filters, (QStringList{QStringLiteral("CSVファイル (*.csv)"),
                                                QStringLiteral("CSVファイル UTF-8（*.csv）")}));

    QCOMPARE(rig_->site.Visits(),
             std::vector<std::string>({RobotsTxtUrl(), ListingUrl(1, 13), ShopUrl(103)}));
    const std::vector<std::string> second =
        Lines(rig_->readFile(rig_->path(QStringLiteral("second.csv"))));
    QCOMPARE(second.size(), size_t{2});
    QCOMPARE(second[0], Lines(first_)[0]);
    QVERIFY(second[1].find("shop/103/") != std::string::npos);
    QCOMPARE(rig_->readFile(rig_->path(QStringLiteral("second_掲載終了.csv"))),
             first_.substr(0, first_.find("\r\n", first_.find("\r\n") + 2) + 2));
    QCOMPARE(
        rig_->shell.messages(before),
        Messages({Completion(QStringLiteral("新しい店舗: 1 件、掲載がなくなった店舗: 1 件"))}));
  }

  // Giving up at the question, or a file that cannot be the previous list: no run, and an
  // existing output file stays as it was.
  void previousFileRefused_data() {
    QTest::addColumn<QString>("chosen");   // "" cancels the dialog
    QTest::addColumn<QString>("message");  // what the user is told; "" nothing
    QTest::newRow("cancelled") << ""
                               << "";
    QTest::newRow("not ours") << "notes.csv"
                              << "前回のファイルがこのツールの CSV の見出し行で始まっていません: ";
    QTest::newRow("the output itself")
        << "out.csv"
        << "保存先と同じファイルは前回のファイルに指定できません。\n";
    QTest::newRow("the gone file") << "out_掲載終了.csv"
                                   << "保存先と同じファイルは前回のファイルに指定できません。\n";
    QTest::newRow("a symbolic link to the output")
        << "symlinked.csv"
        << "保存先と同じファイルは前回のファイルに指定できません。\n";
    QTest::newRow("a hard link to the output")
        << "hardlinked.csv"
        << "保存先と同じファイルは前回のファイルに指定できません。\n";
  }

  void previousFileRefused() {
    QFETCH(QString, chosen);
    QFETCH(QString, message);
    for (const char* name : {"notes.csv", "out.csv", "out_掲載終了.csv"}) {
      QFile file(rig_->path(QString::fromUtf8(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("施設名,住所\r\n");
    }
    const QString output = rig_->path(QStringLiteral("out.csv"));
    QVERIFY(QFile::link(output, rig_->path(QStringLiteral("symlinked.csv"))));
    QCOMPARE(::link(QFile::encodeName(output).constData(),
                    QFile::encodeName(rig_->path(QStringLiteral("hardlinked.csv"))).constData()),
             0);
    rig_->site.ClearVisits();
    const size_t before = rig_->shell.messages().size();
    rig_->shell.QueueOpenFileName(chosen.isEmpty() ? QString() : rig_->path(chosen));
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(!rig_->running());
    QVERIFY(rig_->button("btnAction")->isEnabled());
    QVERIFY(rig_->site.Visits().empty());
    QCOMPARE(rig_->readFile(rig_->path(QStringLiteral("out.csv"))), std::string("施設名,住所\r\n"));
    const Messages told = rig_->shell.messages(before);
    if (message.isEmpty()) {
      QVERIFY(told.empty());
    } else {
      QCOMPARE(told, Messages({ErrorBox(message + rig_->path(chosen))}));
    }
  }

  // A file the run made for itself goes again when the run is given up at the previous file.
  void newOutputFile_goneWhenNoPreviousFileIsChosen() {
    rig_->start(QStringLiteral("new.csv"));  // no file queued: the open dialog is cancelled
    QCOMPARE(rig_->shell.count(Kind::OpenDialog), 1);
    QVERIFY(!rig_->running());
    QVERIFY(!QFile::exists(rig_->path(QStringLiteral("new.csv"))));
  }

  // A cut-off run of new shops goes on: the previous file is asked for again and the finished
  // files are those of one whole run.
  void resume_asksForThePreviousFileAgain() {
    ServeTokyoListing(rig_->site, 102);
    rig_->shell.QueueOpenFileName(rig_->path(QStringLiteral("first.csv")));
    rig_->start(QStringLiteral("whole.csv"));
    QVERIFY(rig_->waitUntilIdle());
    const std::string whole = rig_->readFile(rig_->path(QStringLiteral("whole.csv")));
    const std::string wholeGone = rig_->readFile(rig_->path(QStringLiteral("whole_掲載終了.csv")));

    // A run killed after its row: the file holds it whole and the start of a next one.
    const std::string cut = whole + "\"torn";
    QFile file(rig_->path(QStringLiteral("out.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(cut.data(), static_cast<qint64>(cut.size()));
    file.close();
    rig_->site.ClearVisits();
    const int dialogsBefore = rig_->shell.count(Kind::OpenDialog);
    rig_->shell.QueueAnswer(MessageAnswer::Yes);  // 再開確認
    rig_->shell.QueueOpenFileName(rig_->path(QStringLiteral("first.csv")));
    rig_->start(QStringLiteral("out.csv"));
    QVERIFY(rig_->waitUntilIdle());
    QCOMPARE(rig_->shell.count(Kind::OpenDialog), dialogsBefore + 1);
    QVERIFY(rig_->shell.messages().size() >= 2);
    QCOMPARE(rig_->shell.messages().end()[-2], kResumeQuestion);
    QCOMPARE(rig_->site.Visits(), std::vector<std::string>({RobotsTxtUrl(), ListingUrl(1, 13)}));
    QCOMPARE(rig_->readFile(rig_->path(QStringLiteral("out.csv"))), whole);
    QCOMPARE(rig_->readFile(rig_->path(QStringLiteral("out_掲載終了.csv"))), wholeGone);
  }

 private:
  std::unique_ptr<WindowRig> rig_;
  std::string first_;
};

}  // namespace quelmo::test

QTEST_MAIN(quelmo::test::NewOnlyRunTest)
#include "new_only_run_test.moc"
