#pragma once
// The start of the program: shows the splash window, which opens the main window after 1.5 s.

#include <QPointer>
#include <QWidget>
#include <functional>

namespace vx16t {

class frmSplash;

// Makes the main window; called once, inside the splash's 15th tick. The window it returns is
// shown and closes, and is released, like any top-level window of the program.
using MainWindowFactory = std::function<QWidget*()>;

namespace Module1 {

// True from the start until the splash opens the main window; while true, the splash counts down
// whenever it is the active window.
extern bool SplashCountdown;

// Shows the splash centred on the screen and returns at once; the program lives on in the event
// loop as long as one of its windows is open.
void Main(MainWindowFactory makeMainWindow);

// The splash while it is open, and the main window once the splash made it; null otherwise.
frmSplash* Splash();
QWidget* MainWindow();

} // namespace Module1

} // namespace vx16t
