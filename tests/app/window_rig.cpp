/*
 * Builds the pages of the site in memory and the WindowRig helpers that drive the main window as a
 * user would. ServeTwoShopListing registers two detail pages and a listing that links them, and
 * chooseTokyoListing serves one and ticks category 1 and its prefecture row. start queues the save
 * file name in the scripted shell before it clicks start, and startHeldAt sets a hold on the site
 * before starting, then waits until the run reaches it.
 */
#include "tests/app/window_rig.h"

#include <QCoreApplication>
#include <QTest>

#include "tests/support/file_bytes.h"
#include "tests/support/listing_page.h"

namespace quelmo::test {
namespace {

constexpr int kWaitMs = 20'000;  // a safety bound only: runs against the site in memory are quick

const char* CategoryPath(int category) {
  // Any category but 1 gets the second path, e.g. 2 gives "/relaxation-esthe/".
  return category == 1 ? "/sekkotsu-seitai/" : "/relaxation-esthe/";
}

std::string ListingPath(int category, int prefectureCode) {
  // The parentheses build a std::string before the const char* is added; e.g. (1, 13) gives
  // "/sekkotsu-seitai/list/reg_13/".
  return CategoryPath(category) + ("list/reg_" + std::to_string(prefectureCode) + "/");
}

// Shop paths always sit under category 1's path, whatever listing links them.
std::string ShopPath(int shopId) { return "/sekkotsu-seitai/shop/" + std::to_string(shopId) + "/"; }

// A detail page with the shop's name and reading, ended by its features row.
std::string DetailPage(int shopId) {
  return "<table>\n<tr>\n<th>施設名</th>\n<td>\n接骨院" + std::to_string(shopId) +
         "\nせっこついん\n</td>\n</tr>\n<tr>\n<th>特徴</th>\n<td>駐車場あり</td>\n</tr>\n</"
         "table>\n";
}

}  // namespace

std::string ListingUrl(int category, int prefectureCode) {
  return kSite + ListingPath(category, prefectureCode);
}

std::string ShopUrl(int shopId) { return kSite + ShopPath(shopId); }

void ServeTwoShopListing(FakeSite& site, int category, int prefectureCode, int firstShopId) {
  std::vector<std::string> shops;
  // Two shops: e.g. firstShopId 101 serves 101 and 102.
  for (int shop = firstShopId; shop < firstShopId + 2; ++shop) {
    shops.push_back(ShopPath(shop));
    site.Serve(ShopPath(shop), DetailPage(shop));
  }
  site.Serve(ListingPath(category, prefectureCode), ListingPage(2, shops));
}

WindowRig::WindowRig() { places = DecideFilePlaces({.exeDir = appDir(), .exeDirWritable = true}); }

WindowRig::~WindowRig() {
  // Every hold is released before the window is destroyed, in this order.
  site.ReleaseAll();
  window_.reset();
}

void WindowRig::Open(bool taskbarProgress) {
  window_ = std::make_unique<TFrmMain>(FrmMainServices{shell, site, pause, taskbar},
                                       FrmMainSetup{places, taskbarProgress});
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  // Delivers the events posted while the window was built, so its settings are loaded before the
  // test goes on.
  QCoreApplication::sendPostedEvents();
}

int WindowRig::tickedRows() {
  int ticked = 0;
  for (int row = 0; row < list()->count(); ++row) ticked += rowTicked(row) ? 1 : 0;
  return ticked;
}

void WindowRig::toggleRow(int row) {
  QListWidgetItem* item = list()->item(row);
  // Any state other than Checked, partial included, becomes Checked.
  item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void WindowRig::writeSettings(const std::string& text) { WriteFileBytes(settingsPath(), text); }

std::string WindowRig::readFile(const QString& path) const {
  return ReadFileBytes(path.toStdString());
}

void WindowRig::chooseTokyoListing() {
  ServeTwoShopListing(site, 1, 13, 101);
  box("chkSelCtgr1")->click();
  // Rows count from 0 in prefecture-code order, so code 13 is row 12.
  toggleRow(12);
}

void WindowRig::start(const QString& fileName) {
  // Queued before the click, which asks the shell for the file name.
  shell.QueueSaveFileName(path(fileName));
  button("btnAction")->click();
}

bool WindowRig::startHeldAt(const std::string& url, FakeSite::Hold hold) {
  // The hold is set before the start, so the fetch cannot pass it first.
  site.HoldAt(url, hold);
  start(QStringLiteral("out.csv"));
  return waitUntilHeld();
}

bool WindowRig::waitUntilIdle() {
  return QTest::qWaitFor([this] { return !running(); }, kWaitMs);
}

bool WindowRig::waitUntilHeld() {
  return QTest::qWaitFor([this] { return site.Holding(); }, kWaitMs);
}

}  // namespace quelmo::test
