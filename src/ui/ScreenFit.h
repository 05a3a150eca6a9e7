#pragma once
// Every window of the tool lies on the screen's free area: the one rule for where a window goes
// and how large it may be there, for the main window (which scales itself to fit, see
// MainWindowFit) and every other window and dialog (which shrink to the area, down to their least
// size).

#include <QHash>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class QMenuBar;
class QWidget;

namespace vx16t {

// The scale the window shows at on a screen. At a font resolution of `dpi` the twips grow by
// dpi / 96, as the point sizes do by themselves, so text keeps its room. Where the window would
// then not fit the screen's free area, places and fonts shrink by one factor (`fonts`), keeping
// proportions, down to kMinWindowFit at the least.
struct WindowScale {
    double fonts = 1.0;  // on every point size
    double pixels = 1.0; // on the 96-dpi pixels of every twip place: dpi / 96 * fonts
    bool operator==(const WindowScale&) const = default;
};
inline constexpr double kMinWindowFit = 0.5; // below that the text is no longer readable
// `client96`: the client area in pixels at 96 dpi; `fixed`: what does not scale with it (menu
// bar, window frame), in pixels; `available`: the free area of the screen (taskbars left out).
WindowScale FitWindow(QSize client96, QSize fixed, QSize available, double dpi);
// A place or size in twips in pixels at a scale; TwipsToPixels at 1.
int ScaledPixels(int twips, double pixels);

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

// The main window on its screen: the scale it shows at (FitWindow), every control of the control
// table (controls.h) at its place and font at that scale, the menu bar and the client area below
// it, and the window's place on the screen's free area. The menu bar adds height; nothing below
// it moves.
class MainWindowFit {
public:
    // `controls`: the window's controls by their names in the table. `screenArea` empty: the
    // screen the window is on.
    MainWindowFit(QWidget& window, QMenuBar& menuBar, QWidget& client,
                  const QHash<QString, QWidget*>& controls, std::function<ScreenArea()> screenArea);

    // Sizes the window for the view (all functions widen it) and the screen: the scale, every
    // control's place and font, the menu bar and the client area.
    void fit(bool fullView);
    // Every control at its place and font at the present scale.
    void layOutControls(bool fullView);
    // Moves the window, at the size it has, to the middle of the screen's free area.
    void centre();
    ScreenArea screenArea() const;
    WindowScale scale() const { return m_scale; }

private:
    QWidget& m_window;
    QMenuBar& m_menuBar;
    QWidget& m_client;
    const QHash<QString, QWidget*>& m_controls;
    std::function<ScreenArea()> m_screenArea;
    WindowScale m_scale;
};

} // namespace vx16t
