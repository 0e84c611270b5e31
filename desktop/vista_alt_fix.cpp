/*
 * Follows Alt across the application, flips a window's keyboard-cue flag and sends it an
 * UpdateUiStateEvent. A TFormObj on each known window notes that event and arms the one shared
 * zero-interval timer, at whose pass TVistaAltFix matches its records to the current top-level
 * windows and repaints each pending one once. When VistaWithTheme fails at construction, nothing
 * is installed and FIdleEvents stays null.
 */
#include "desktop/vista_alt_fix.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "desktop/keyboard_cue_style.h"

namespace quelmo {
namespace {

// Gives null for non-widgets and for child widgets.
QWidget* TopLevelWidget(QObject* object) {
  auto* widget = object->isWidgetType() ? static_cast<QWidget*>(object) : nullptr;
  return widget && widget->isWindow() ? widget : nullptr;
}

// An existing cue style is kept, so a second fix stacks no second proxy.
void InstallKeyboardCueStyle() {
  if (qobject_cast<TKeyboardCueStyle*>(QApplication::style())) return;
  // By name, not the style object: a proxy owns its base, and setStyle deletes the old style.
  QApplication::setStyle(new TKeyboardCueStyle(QApplication::style()->name()));
}

}  // namespace

// Registered on the first call only; the static gives every later call the same type.
QEvent::Type UpdateUiStateEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// The timer belongs to the fix; the record only starts it.
TFormObj::TFormObj(QWidget* form, bool repaint_whole_form, QTimer* idle_pass)
    : WatchedForm(form), RepaintWholeForm(repaint_whole_form), idle_pass_(idle_pass) {
  form->installEventFilter(this);
}

bool TFormObj::eventFilter(QObject* watched, QEvent* event) {
  // Only events sent to the watched window count; returning false lets the window still receive
  // them.
  if (watched == WatchedForm && event->type() == UpdateUiStateEvent::EventType()) {
    RepaintPending = true;
    // Starting an active timer would restart it; the check keeps the one pending pass.
    if (!idle_pass_->isActive()) idle_pass_->start();
  }
  return false;
}

void TFormObj::DoPendingRepaint(const RepaintFn& repaint) {
  // WatchedForm is a QPointer and turns null once the window is destroyed.
  if (!RepaintPending || !WatchedForm) return;
  // Cleared before the walk, so an event arriving during the repaint sets it again and arms
  // another pass.
  RepaintPending = false;
  if (RepaintWholeForm) {
    RepaintTree(WatchedForm, repaint);
  } else {
    RepaintSelective(WatchedForm, repaint);
  }
}

TVistaAltFix::TVistaAltFix(QObject* owner) : TVistaAltFix(owner, QueryOsVersion()) {}

TVistaAltFix::TVistaAltFix(QObject* owner, OsVersion reported)
    : QObject(owner), FRepaint([](QWidget* widget) { widget->repaint(); }) {
  // On failure no style, timer or filter is installed and active() stays false.
  if (!VistaWithTheme(reported)) return;
  InstallKeyboardCueStyle();
  // Qt has no "queue now empty" moment that also occurs inside nested waits; a zero-time
  // single-shot timer, armed when there is work, runs at the next turn of the event loop.
  FIdleEvents = new QTimer(this);
  FIdleEvents->setSingleShot(true);
  FIdleEvents->setInterval(0);
  connect(FIdleEvents, &QTimer::timeout, this, &TVistaAltFix::ApplicationEventsIdle);
  qApp->installEventFilter(this);
  ArmIdlePass();  // watch the windows already open
}

TVistaAltFix::~TVistaAltFix() {
  // Only an active fix installed the filter.
  if (active()) qApp->removeEventFilter(this);
}

bool TVistaAltFix::VistaWithTheme(OsVersion reported) {
  // A plain QCoreApplication has no widget style, so it fails here.
  return reported.major >= 6 && qobject_cast<QApplication*>(QCoreApplication::instance()) &&
         QApplication::style();
}

bool TVistaAltFix::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && watched->isWidgetType()) {
        // The key event reaches the focused widget; window() maps it to its top-level window.
        ChangeKeyboardCues(static_cast<QWidget*>(watched)->window(),
                           event->type() == QEvent::KeyPress);
      }
      break;
    }
    case QEvent::WindowDeactivate:
      // Alt may be released in another window (Alt+R opening the save dialog).
      if (QWidget* window = TopLevelWidget(watched)) ChangeKeyboardCues(window, false);
      break;
    case QEvent::Show:
      if (TopLevelWidget(watched)) ArmIdlePass();  // a new window is watched from the next pass
      break;
    default:
      break;
  }
  return false;
}

void TVistaAltFix::ChangeKeyboardCues(QWidget* window, bool shown) {
  // An unchanged state sends no event, so repeated presses or releases trigger no repaint.
  if (KeyboardCuesShown(window) == shown) return;
  SetKeyboardCuesShown(window, shown);
  UpdateUiStateEvent update;
  // sendEvent delivers at once, so the window's record has noted it before this returns; a window
  // with no record yet notes nothing.
  QCoreApplication::sendEvent(window, &update);
}

void TVistaAltFix::ArmIdlePass() {
  if (!FIdleEvents->isActive()) FIdleEvents->start();
}

void TVistaAltFix::ApplicationEventsIdle() {
  // Every record starts unseen; each current top-level window marks its record or gets a new one,
  // and the unseen records are dropped below.
  for (auto& record : FFormObjs) record->SeenThisPass = false;
  for (QWidget* form : QApplication::topLevelWidgets()) {
    const auto found = std::find_if(FFormObjs.begin(), FFormObjs.end(), [form](const auto& record) {
      return record->WatchedForm == form;
    });
    if (found != FFormObjs.end()) {
      (*found)->SeenThisPass = true;
    } else {
      // A new record takes RepaintAll as it is now and has nothing pending, so it repaints nothing
      // this pass.
      FFormObjs.push_back(std::make_unique<TFormObj>(form, RepaintAll, FIdleEvents));
      // A destroyed window arms a pass, which drops its record.
      connect(form, &QObject::destroyed, this, &TVistaAltFix::ArmIdlePass);
    }
  }
  // Walking backwards keeps the indices still to visit valid after an erase: with three records
  // and record 1 unseen, record 2 repaints, record 1 is erased, and record 0 repaints.
  for (size_t i = FFormObjs.size(); i-- > 0;) {
    if (!FFormObjs[i]->SeenThisPass) {
      FFormObjs.erase(FFormObjs.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      FFormObjs[i]->DoPendingRepaint(FRepaint);
    }
  }
}

}  // namespace quelmo
