// Keyboard cues that follow the Alt key. Pressing Alt on a top-level window shows its access-key
// underlines; releasing it, or the window losing activation, hides them. Each change sends the
// window an UpdateUiStateEvent; each watched window that received one is repainted once at the
// next idle moment, however many arrived.
//
// The fix installs TKeyboardCueStyle as the application's style, over a new instance of the
// style in force when it is created.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "desktop/repaint_walks.h"
#include "platform/os_version.h"

class QTimer;
class QWidget;

namespace quelmo {

// Sent to a top-level window when its keyboard cues are shown or hidden; KeyboardCuesShown
// (desktop/keyboard_cue_style.h) tells which.
class UpdateUiStateEvent : public QEvent {
 public:
  UpdateUiStateEvent() : QEvent(EventType()) {}
  static QEvent::Type EventType();
};

// One watched top-level window. Its event filter notes the UI-state events the window
// receives; deleting the record removes the filter.
class TFormObj : public QObject {
  Q_OBJECT
 public:
  TFormObj(QWidget* form, bool repaint_whole_form, QTimer* idle_pass);

  // Repaints the window once if a UI-state event arrived since the last repaint.
  void DoPendingRepaint(const RepaintFn& repaint);

  QPointer<QWidget> WatchedForm;
  bool SeenThisPass = true;
  bool RepaintPending = false;
  bool RepaintWholeForm;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTimer* idle_pass_;
};

class TVistaAltFix : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool RepaintAll MEMBER RepaintAll)
 public:
  explicit TVistaAltFix(QObject* owner);
  // As above, for a system that reports the given version.
  TVistaAltFix(QObject* owner, OsVersion reported);
  ~TVistaAltFix() override;

  // The fix works on a version 6 or later system with a widget style; otherwise it stays idle
  // for its whole life.
  static bool VistaWithTheme(OsVersion reported = QueryOsVersion());
  bool active() const { return FIdleEvents != nullptr; }

  // Taken over by records made after a change: whole windows (true) or only the controls
  // that show access keys.
  bool RepaintAll = true;

  // The records of the watched windows, in the order they were first seen.
  const std::vector<std::unique_ptr<TFormObj>>& FormObjs() const { return FFormObjs; }
  // Replaces the repaint of one widget (QWidget::repaint), so that tests can count them.
  void SetRepaintFn(RepaintFn repaint) { FRepaint = std::move(repaint); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ArmIdlePass();
  void ApplicationEventsIdle();
  void ChangeKeyboardCues(QWidget* window, bool shown);

  std::vector<std::unique_ptr<TFormObj>> FFormObjs;
  QTimer* FIdleEvents = nullptr;
  RepaintFn FRepaint;
};

}  // namespace quelmo
