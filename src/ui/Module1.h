#pragma once
// The start of the program: shows the splash window, which opens the main window after 1.5 s.

#include "ui/frmSplash.h"

#include <QWidget>

namespace vx16t::Module1 {

// True from the start until the splash opens the main window; while true, the splash counts down
// whenever it is the active window.
inline bool& SplashCountdown = frmSplash::CountdownDue;

// Shows the splash centred on the screen and returns at once; the program lives on in the event
// loop as long as one of its windows is open.
void Main(MainWindowFactory makeMainWindow);

// The splash while it is open, and the main window once the splash made it; null otherwise.
frmSplash* Splash();
QWidget* MainWindow();

} // namespace vx16t::Module1
