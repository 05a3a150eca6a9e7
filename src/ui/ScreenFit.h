#pragma once
// Every window of the tool lies on the screen's free area: the one rule for where a window goes
// and how large it may be there, for the main window (which scales itself to fit, see
// FitWindow) and every other window and dialog (which shrink to the area, down to their least
// size).

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace vx16t {

// The screen a window fits itself to: its free area (taskbars left out) in device-independent
// pixels, and the font resolution in dots per inch.
struct ScreenArea {
    QRect available;
    double dpi = 96.0;
};

// The screen the window is on, or the primary one before it is on any.
ScreenArea ScreenAreaOf(const QWidget& window);
// The window's title bar and borders: known once it is on the screen; until then, the style's.
QMargins FrameMarginsOf(const QWidget& window);

// Where a window of client `geometry` and `frame` goes on `available`: its size cut to what the
// area leaves, never below `minimum`; moved on to the area, centred where `centre` is true or
// else only as far as it sticks out. A window larger than the area keeps its title bar on the
// screen. Gives back the client geometry.
QRect FittedGeometry(QRect geometry, QMargins frame, QSize minimum, QRect available, bool centre);

// Fits every top-level window of the application to its screen as it shows (see
// FittedGeometry; not centred: a window placed on purpose stays where it is when it fits).
// Installed once on the application by the program.
class WindowFitter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static void install();
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vx16t
