// The desktop's message boxes and save dialog as a person meets them, on a real X display when
// there is one: caption (byte for byte, also as the window manager reads it), text, icon,
// buttons and default as asked, modal and on top; the button pressed comes back as the answer.
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>

#include "app/application_setup.h"
#include "desktop/qt_user_shell.h"

// These declarations let the request and answer types serve as QTest data columns and be read back
// with QFETCH.
Q_DECLARE_METATYPE(quelmo::MessageRequest)
Q_DECLARE_METATYPE(quelmo::MessageAnswer)

namespace quelmo::test {
namespace {

// Replies from xcb are heap blocks released with free(), so the std::free deleter releases each
// reply on every return path.
template <class T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// Qt's connection to the X server; null off X (the offscreen platform may answer the X11
// interface without a connection).
xcb_connection_t* XConnection() {
  // nativeInterface returns null on a platform without the X11 interface, and XConnection then
  // returns null too.
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

bool OnX11() { return XConnection() != nullptr; }

// The window's title as the X server holds it (_NET_WM_NAME): what a window manager draws.
QString X11Title(QWidget* window) {
  // Without an X connection the title is empty; the tests only compare it when OnX11() holds.
  xcb_connection_t* c = XConnection();
  if (c == nullptr) return {};
  // Looks up an atom by name, creating it if the server lacks it. A failed reply gives
  // XCB_ATOM_NONE instead of touching a null reply.
  const auto atom = [c](const char* name) {
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  };
  // Reads the property without deleting it, asking for UTF8_STRING from offset 0. The length of
  // 1024 is in 32-bit units, so titles of up to 4096 bytes come back whole.
  XcbReply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c,
                             xcb_get_property(c, 0, static_cast<xcb_window_t>(window->winId()),
                                              atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024),
                             nullptr),
      &std::free);
  // A window without the property, or a failed request, gives an empty title.
  if (!reply) return {};
  // For 8-bit data the value length is a byte count, so it can go straight to fromUtf8 as the
  // size.
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
}

// What a file dialog offers as filters: the names in its type box, and the patterns of the files
// each of the first two lists. Selects each filter in turn.
struct FiltersSeen {
  // Texts in the type box's order, which is the order of the filters the dialog was given.
  QStringList shown;
  // Entry i holds the model's name filters while filter i is selected.
  QStringList filesListed[2];
};

// As a side effect, the dialog is left with its second filter selected. Callers must read
// selectedNameFilter before calling this, or they would see that filter instead of the one the
// dialog started with.
FiltersSeen SeeFilters(QFileDialog* dialog) {
  FiltersSeen seen;
  // The lookup relies on Qt's own object names for the dialog's parts. If they are not found, the
  // lists stay empty and the comparisons in the tests fail.
  auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  auto* files = dialog->findChild<QFileSystemModel*>();
  for (int i = 0; types != nullptr && i < types->count(); ++i) seen.shown << types->itemText(i);
  for (int i : {0, 1}) {
    // value(i) yields an empty string when the dialog has fewer than two filters, rather than
    // reading past the list.
    dialog->selectNameFilter(dialog->nameFilters().value(i));
    if (files != nullptr) seen.filesListed[i] = files->nameFilters();
  }
  return seen;
}

}  // namespace

// Each dialog runs its own modal loop inside the shell call, which returns only once the dialog
// closes. So every test arms WhenShown first, and the callback inspects and closes the dialog from
// inside that loop.
class UserShellTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InstallApplicationIdentity();  // as the program does
    // The installed translation gives Qt's own buttons Japanese labels, which
    // messageDetails_behindTheDetailsButton depends on.
    InstallQtJapaneseTranslation(*QCoreApplication::instance());
    if (!OnX11()) qWarning("no X display: the window manager's titles are not checked");
  }
  // Stops a poll that was armed but never fired, so its callback cannot act on a window in the
  // next case.
  void cleanup() { poll_.stop(); }

  void messageBox_data() {
    QTest::addColumn<MessageRequest>("request");
    QTest::addColumn<int>("press");  // a QMessageBox::StandardButton, or 0 for Escape
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");

    const QString cancel = QStringLiteral("取得処理を中断します。\nよろしいですか？");
    // The request's default is Yes, but the answer follows the button pressed, which is No.
    QTest::newRow("question answered No")
        << MessageRequest{cancel, QStringLiteral("中断確認"), MessageButtons::YesNo,
                          MessageIcon::Question, MessageAnswer::Yes}
        << int(QMessageBox::No) << MessageAnswer::No << cancel << QMessageBox::Question
        << (QMessageBox::Yes | QMessageBox::No) << QMessageBox::Yes;
    const QString done =
        QStringLiteral("情報の取得が完了しました。\n保存したファイルを開きますか？");
    QTest::newRow("question with No as default, answered Yes")
        << MessageRequest{done, QStringLiteral("処理確認"), MessageButtons::YesNo,
                          MessageIcon::Question, MessageAnswer::No}
        << int(QMessageBox::Yes) << MessageAnswer::Yes << done << QMessageBox::Question
        << (QMessageBox::Yes | QMessageBox::No) << QMessageBox::No;
    // Escape gives No even though Yes is the default, so Escape does not simply take the default
    // button.
    QTest::newRow("question left with Escape")
        << MessageRequest{cancel, QStringLiteral("中断確認"), MessageButtons::YesNo,
                          MessageIcon::Question, MessageAnswer::Yes}
        << 0 << MessageAnswer::No << cancel << QMessageBox::Question
        << (QMessageBox::Yes | QMessageBox::No) << QMessageBox::Yes;
    // The CR LF in the request is shown as a single line break, and OK is the box's only button.
    QTest::newRow("error with CR LF")
        << MessageRequest{QStringLiteral("サイトへのアクセスができませんでした。\r\n"
                                         "しばらく時間を置いてから再度実行してください。"),
                          QStringLiteral("Error"), MessageButtons::Ok, MessageIcon::Information,
                          MessageAnswer::Ok}
        << int(QMessageBox::Ok) << MessageAnswer::Ok
        << QStringLiteral(
               "サイトへのアクセスができませんでした。\n"
               "しばらく時間を置いてから再度実行してください。")
        << QMessageBox::Information << QMessageBox::StandardButtons(QMessageBox::Ok)
        << QMessageBox::Ok;
  }

  // The box is gone once ShowMessage returns. Everything is captured inside the callback while it
  // is on screen, and compared afterwards.
  void messageBox() {
    QFETCH(MessageRequest, request);
    QFETCH(int, press);

    struct {
      QString title, x11Title, text;
      QMessageBox::Icon icon = QMessageBox::NoIcon;
      QMessageBox::StandardButtons buttons;
      QAbstractButton* defaultButton = nullptr;
      QAbstractButton* expectedDefault = nullptr;
      bool onTop = false;
      Qt::WindowModality modality = Qt::NonModal;
    } seen;
    // Fetched before arming the callback, so the callback can look up the box's button for the
    // expected default.
    QFETCH(QMessageBox::StandardButton, defaultButton);
    // The braced list fills the fields in declaration order, matching the struct's members one by
    // one.
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      seen = {box->windowTitle(),
              X11Title(box),
              box->text(),
              box->icon(),
              box->standardButtons(),
              box->defaultButton(),
              box->button(defaultButton),
              box->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
              box->windowModality()};
      // A press of 0 stands for the Escape key, as the column comment says; any other value is the
      // StandardButton to click.
      if (press == 0) {
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        box->button(static_cast<QMessageBox::StandardButton>(press))->click();
      }
    });
    QtUserShell shell;
    QWidget owner;
    // The owner is shown so the box has a visible window to be modal over.
    owner.show();
    const MessageAnswer answer = shell.ShowMessage(&owner, request);

    QTEST(answer, "answer");
    QCOMPARE(seen.title, request.caption);
    // The window manager's title can only be read on X, so it is checked only there.
    if (OnX11()) QCOMPARE(seen.x11Title, request.caption);
    QTEST(seen.text, "shownText");
    QTEST(seen.icon, "icon");
    QTEST(seen.buttons, "buttons");
    QVERIFY(seen.defaultButton != nullptr);
    // The default is compared by pointer against the box's button for the expected StandardButton,
    // not by its label.
    QCOMPARE(seen.defaultButton, seen.expectedDefault);
    QVERIFY(seen.onTop);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
  }

  // Details sit behind Qt's own button, in Japanese with Qt's translation; a box without
  // details has no such button.
  void messageDetails_behindTheDetailsButton() {
    const QString details = QStringLiteral(
        "https://www.quelmo.jp/sekkotsu-seitai/shop/113002/ (not found, 404)\n"
        "https://www.quelmo.jp/sekkotsu-seitai/shop/113005/ (server error, 503)");
    MessageRequest request{QStringLiteral("情報の取得が完了しました。"),
                           QStringLiteral("処理確認"),
                           MessageButtons::Ok,
                           MessageIcon::Information,
                           MessageAnswer::Ok,
                           details};
    QtUserShell shell;
    QWidget owner;
    owner.show();
    // The first pass has details and the second has none, and the details button must appear only
    // in the first.
    for (const QString& expected : {details, QString()}) {
      request.details = expected;
      QString shown;
      QStringList buttonTexts;
      WhenShown<QMessageBox>([&](QMessageBox* box) {
        shown = box->detailedText();
        // The details button is not among the box's own buttons().
        for (QPushButton* button : box->findChildren<QPushButton*>()) buttonTexts << button->text();
        box->button(QMessageBox::Ok)->click();
      });
      QCOMPARE(shell.ShowMessage(&owner, request), MessageAnswer::Ok);
      QCOMPARE(shown, expected);
      // The label is what Qt's Japanese translation gives the details button.
      QCOMPARE(buttonTexts.contains(QStringLiteral("詳細を表示...")), !expected.isEmpty());
    }
  }

  void saveDialog() {
    const SaveFileRequest request{
        QStringLiteral("取得情報の保存先を指定してください"),
        {QStringLiteral("CSVファイル (*.csv)"), QStringLiteral("CSVファイル UTF-8（*.csv）")},
        QStringLiteral("*.csv"),
        QStringLiteral("QUELMO接骨・エステ一覧.csv")};
    QTemporaryDir folder;
    // The chosen name has no extension, and the result must equal it exactly.
    const QString chosen = folder.filePath(QStringLiteral("list"));
    struct {
      QString title, x11Title, proposed;
      QString filterAtStart;
      FiltersSeen filters;
      bool saving = false, confirmsOverwrite = false;
    } seen;
    // Saved with the second filter chosen.
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      // Members are filled left to right, so selectedNameFilter is read before SeeFilters switches
      // the selection.
      seen = {dialog->windowTitle(),
              X11Title(dialog),
              QFileInfo(dialog->selectedFiles().value(0)).fileName(),
              dialog->selectedNameFilter(),
              SeeFilters(dialog),
              dialog->acceptMode() == QFileDialog::AcceptSave,
              !dialog->testOption(QFileDialog::DontConfirmOverwrite)};
      dialog->selectFile(chosen);
      QMetaObject::invokeMethod(dialog, "accept");  // as the save button does
    });
    QtUserShell shell;
    QWidget owner;
    owner.show();
    // Filter index 1 comes back because SeeFilters left the second filter selected before
    // accepting.
    QCOMPARE(shell.AskSaveFileName(&owner, request), std::optional(SaveFileChoice{chosen, 1}));
    QCOMPARE(seen.title, request.title);
    if (OnX11()) QCOMPARE(seen.x11Title, request.title);
    QCOMPARE(seen.proposed, request.proposedName);
    QCOMPARE(seen.filters.shown, request.filters);
    // The dialog opens on the first filter, before SeeFilters moves it.
    QCOMPARE(seen.filterAtStart, request.filters[0]);
    // Full-width parentheses in a name do not keep its filter from listing the CSV files.
    QCOMPARE(seen.filters.filesListed[0], QStringList{QStringLiteral("*.csv")});
    QCOMPARE(seen.filters.filesListed[1], QStringList{QStringLiteral("*.csv")});
    QVERIFY(seen.saving);
    QVERIFY(seen.confirmsOverwrite);

    // A rejected dialog yields nullopt rather than a path.
    WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QCOMPARE(shell.AskSaveFileName(&owner, request), std::nullopt);
  }

  // The open dialog takes an existing file, and its full-width filter lists the CSV files too.
  void openDialog() {
    const OpenFileRequest request{
        QStringLiteral("前回のファイルを選択"),
        {QStringLiteral("CSVファイル (*.csv)"), QStringLiteral("CSVファイル UTF-8（*.csv）")},
        QStringLiteral("*.csv")};
    QTemporaryDir folder;
    // An empty file is created because the dialog accepts existing files only.
    const QString chosen = folder.filePath(QStringLiteral("last.csv"));
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    struct {
      QString title;
      FiltersSeen filters;
      bool opening = false;
    } seen;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      seen = {dialog->windowTitle(), SeeFilters(dialog),
              dialog->acceptMode() == QFileDialog::AcceptOpen &&
                  dialog->fileMode() == QFileDialog::ExistingFile};
      dialog->selectFile(chosen);
      QMetaObject::invokeMethod(dialog, "accept");  // as the open button does
    });
    QtUserShell shell;
    QWidget owner;
    owner.show();
    QCOMPARE(shell.AskOpenFileName(&owner, request), std::optional(chosen));
    QCOMPARE(seen.title, request.title);
    QCOMPARE(seen.filters.shown, request.filters);
    QCOMPARE(seen.filters.filesListed[0], QStringList{QStringLiteral("*.csv")});
    QCOMPARE(seen.filters.filesListed[1], QStringList{QStringLiteral("*.csv")});
    QVERIFY(seen.opening);

    // Cancelling the open dialog gives nullopt, as the save dialog does.
    WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QCOMPARE(shell.AskOpenFileName(&owner, request), std::nullopt);
  }

  // The session ending closes what is open, each with its Escape answer: a question says No,
  // a notice OK, the save dialog is cancelled.
  void closeOpenDialogs_givesTheEscapeAnswers() {
    QtUserShell shell;
    QWidget owner;
    owner.show();
    const MessageRequest question{QStringLiteral("取得処理の実行中ですが終了しますか？"),
                                  QStringLiteral("終了確認"), MessageButtons::YesNo,
                                  MessageIcon::Question, MessageAnswer::Yes};
    // CloseOpenDialogs is called from inside the box's modal loop. The question's default is Yes,
    // yet the answer is the Escape answer, No.
    WhenShown<QMessageBox>([&shell](QMessageBox*) { shell.CloseOpenDialogs(); });
    QCOMPARE(shell.ShowMessage(&owner, question), MessageAnswer::No);

    const MessageRequest notice{QStringLiteral("該当する情報は見つかりませんでした。"),
                                QStringLiteral("検索終了"), MessageButtons::Ok,
                                MessageIcon::Information, MessageAnswer::Ok};
    WhenShown<QMessageBox>([&shell](QMessageBox*) { shell.CloseOpenDialogs(); });
    QCOMPARE(shell.ShowMessage(&owner, notice), MessageAnswer::Ok);

    // The save dialog is closed the same way, and the call returns nullopt as if it were
    // cancelled.
    WhenShown<QFileDialog>([&shell](QFileDialog*) { shell.CloseOpenDialogs(); });
    QCOMPARE(shell.AskSaveFileName(&owner, {QStringLiteral("取得情報の保存先を指定してください"),
                                            QStringList{QStringLiteral("CSVファイル (*.csv)")},
                                            QStringLiteral("*.csv"), QStringLiteral("a.csv")}),
             std::nullopt);
  }

 private:
  // Runs act from inside the next modal window's event loop, once that window is on screen.
  template <class Window>
  void WhenShown(std::function<void(Window*)> act) {
    // Drops the previous case's handler, so only this act is waiting on the timer.
    poll_.disconnect();
    poll_.setInterval(10);
    connect(&poll_, &QTimer::timeout, this, [this, act] {
      // activeModalWidget may be another kind of window, or none yet; the cast then yields null
      // and polling goes on.
      auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
      if (window == nullptr || !window->isVisible()) return;
      // Stopped before act runs, so act runs only once even if it starts another event loop.
      poll_.stop();
      act(window);
    });
    poll_.start();
  }

  // A single timer is shared by every case, which is why cleanup stops it and WhenShown
  // disconnects it first.
  QTimer poll_;
};

}  // namespace quelmo::test

QTEST_MAIN(quelmo::test::UserShellTest)
#include "user_shell_test.moc"
