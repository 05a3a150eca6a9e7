#include "ui/MainWindow.h"

#include "ui/frmMainMenu.h"

#include <utility>

namespace vx16t {

std::unique_ptr<frmMain> MakeMainWindow(frmMainServices services)
{
    auto window = std::make_unique<frmMain>(std::move(services));
    new frmMainMenu(*window); // a child of the window
    window->fitAndCentre();
    return window;
}

} // namespace vx16t
