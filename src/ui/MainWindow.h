#pragma once
// The tool's main window as the program shows it: the described window (frmMain) with the menu
// bar above it (frmMainMenu), which opens everything beyond the described window. The menus know
// the window; the window knows nothing of them.

#include "ui/frmMain.h"

#include <memory>

namespace vx16t {

// The window with its menus in, fitted to its screen with them and centred.
std::unique_ptr<frmMain> MakeMainWindow(frmMainServices services);

} // namespace vx16t
