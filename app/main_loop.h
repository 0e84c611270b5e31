// The program's event loop around its window, the same for main and for the tests of the way out.
#pragma once

namespace quelmo {

class SessionEndSignals;
class TFrmMain;

// Shows the window and runs the event loop until the program ends; returns the exit code. The
// window's end request quits the loop; a stop signal (when stopSignals is given) closes the window
// as a confirmed close does.
int RunMainWindow(TFrmMain& window, SessionEndSignals* stopSignals);

}  // namespace quelmo
