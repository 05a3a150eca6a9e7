/*
 * Places windows on the screen's free area and scales the main window to it. FittedGeometry does
 * the placing for both users: WindowFitter calls it when a top-level window gets its Show event,
 * and MainWindowFit::centre calls it with the window's present size as the minimum.
 * MainWindowFit::fit first measures frame, menu bar and screen, lets FitWindow choose the scale,
 * stores it in m_scale and only then sizes anything, because layOutControls reads the scale from
 * there.
 */
#include "ui/ScreenFit.h"

#include "report/fonts.h"
#include "ui/controls.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace vx16t {

// At 144 dpi a client of 636 x 568 grows by 1.5 to 954 x 852. If 1349 x 668 pixels remain beside
// the fixed part, the ratios are 1.41 and 0.784, so the height decides: fonts 0.784, pixels 1.176.
WindowScale FitWindow(QSize client96, QSize fixed, QSize available, double dpi)
{
    const double grown = dpi > 0 ? dpi / 96.0 : 1.0;
    double fit = 1.0;
    // An empty client area would divide by zero; it keeps the factor 1.
    if (client96.width() > 0 && client96.height() > 0) {
        fit = std::min({fit, (available.width() - fixed.width()) / (client96.width() * grown),
                        (available.height() - fixed.height()) / (client96.height() * grown)});
    }
    // Also catches a zero or negative factor, which arises when the fixed part alone fills the
    // area.
    fit = std::max(fit, kMinWindowFit);
    return {fit, grown * fit};
}

int ScaledPixels(int twips, double pixels)
{
    // Rounds to the nearest pixel: 975 twips at scale 1.5 are 97.5 pixels and become 98.
    return static_cast<int>(std::lround(twips * pixels / kTwipsPerPixel));
}

ScreenArea ScreenAreaOf(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, an area of 65536 pixels a side keeps ordinary windows at full size.
    if (!screen)
        return {QRect(0, 0, 1 << 16, 1 << 16), 96.0};
    return {screen->availableGeometry(), screen->logicalDotsPerInchY()};
}

QMargins FrameMarginsOf(const QWidget& window)
{
    // The handle is null until the native window exists, and its margins may still be null
    // afterwards; both cases fall through to the style's estimate.
    if (const QWindow* handle = window.windowHandle(); handle && window.isVisible()) {
        if (const QMargins margins = handle->frameMargins(); !margins.isNull())
            return margins;
    }
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    return {border, style->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border};
}

QRect FittedGeometry(QRect geometry, QMargins frame, QSize minimum, QRect available, bool centre)
{
    const QSize room = available.size().shrunkBy(frame);
    // The minimum is applied last, so it wins over the room and the result can be larger than the
    // area.
    const QSize size = geometry.size().boundedTo(room).expandedTo(minimum);
    QRect outer(geometry.topLeft() - QPoint(frame.left(), frame.top()), size.grownBy(frame));
    if (centre) {
        outer.moveCenter(available.center());
    } else {
        // Right and bottom are the last pixels inside both rectangles, so they compare directly: a
        // window ending at 1300 on an area ending at 999 moves 301 pixels left.
        outer.moveRight(std::min(outer.right(), available.right()));
        outer.moveBottom(std::min(outer.bottom(), available.bottom()));
    }
    // Left and top last: a window larger than the area keeps its title bar on it.
    outer.moveLeft(std::max(outer.left(), available.left()));
    outer.moveTop(std::max(outer.top(), available.top()));
    return {outer.topLeft() + QPoint(frame.left(), frame.top()), size};
}

void WindowFitter::install()
{
    static WindowFitter* fitter = nullptr;
    // qApp must exist by now; it owns the filter as its parent. Later calls do nothing.
    if (!fitter)
        qApp->installEventFilter(fitter = new WindowFitter(qApp));
}

bool WindowFitter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        const Qt::WindowType type = window->windowType();
        // Child widgets get Show events too and are left to their parents.
        if (window->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop) {
            // A window of fixed size has that size as its minimum here, so it is moved but not
            // cut.
            const QRect fitted =
                FittedGeometry(window->geometry(), FrameMarginsOf(*window),
                               window->minimumSizeHint().expandedTo(window->minimumSize()),
                               ScreenAreaOf(*window).available, false);
            if (fitted != window->geometry())
                window->setGeometry(fitted);
        }
    }
    return QObject::eventFilter(watched, event);
}

// Keeps references, so window, menu bar, client and hash must outlive this object. Nothing is laid
// out until fit() runs.
MainWindowFit::MainWindowFit(QWidget& window, QMenuBar& menuBar, QWidget& client,
                             const QHash<QString, QWidget*>& controls,
                             std::function<ScreenArea()> screenArea)
    : m_window(window), m_menuBar(menuBar), m_client(client), m_controls(controls),
      m_screenArea(std::move(screenArea))
{
}

void MainWindowFit::fit(bool fullView)
{
    const int widthTwips = fullView ? FullViewWidthTwips() : kClientWidthTwips;
    const int menuHeight = m_menuBar.sizeHint().height();
    const QMargins frame = FrameMarginsOf(m_window);
    const ScreenArea area = screenArea();
    // One pixel to spare for the rounding of the client area's size.
    const QSize fixed(frame.left() + frame.right() + 1,
                      frame.top() + frame.bottom() + menuHeight + 1);
    const WindowScale scale =
        FitWindow(QSize(TwipsToPixels(widthTwips), TwipsToPixels(kClientHeightTwips)), fixed,
                  area.available.size(), area.dpi);
    // A first fit that yields 1.0 for both factors equals the initial m_scale and sets no window
    // font here.
    if (!(scale == m_scale)) {
        m_scale = scale;
        m_window.setFont(SongtiFont(kWindowFontPt * m_scale.fonts, false));
    }
    // Needed even at an unchanged scale, since the width of Frame1 depends on the view.
    layOutControls(fullView);

    const int width = ScaledPixels(widthTwips, m_scale.pixels);
    const int height = ScaledPixels(kClientHeightTwips, m_scale.pixels);
    m_menuBar.setGeometry(0, 0, width, menuHeight);
    m_client.setGeometry(0, menuHeight, width, height);
    m_window.setFixedSize(width, menuHeight + height);
}

void MainWindowFit::layOutControls(bool fullView)
{
    for (const ControlRow& row : Controls()) {
        QWidget* widget = m_controls.value(QString::fromUtf8(row.name));
        if (!widget)
            continue;
        Twips place = row.place;
        // The port frame reaches past the scan button while it shows, as declared in the table.
        if (fullView && std::string_view(row.name) == "Frame1")
            place.width = FullViewPortFrameWidthTwips();
        // Places count from the parent's corner, so a frame's children need no offset of their
        // own.
        widget->setGeometry(
            ScaledPixels(place.left, m_scale.pixels), ScaledPixels(place.top, m_scale.pixels),
            ScaledPixels(place.width, m_scale.pixels), ScaledPixels(place.height, m_scale.pixels));
        // A control without a font of its own shows the window's, also inside a frame whose
        // font is smaller: set it explicitly instead of inheriting the frame's.
        const double points = (row.fontPt > 0 ? row.fontPt : kWindowFontPt) * m_scale.fonts;
        // Points take only the fonts factor, because the font resolution enlarges them already;
        // the pixels factor would count it twice.
        widget->setFont(SongtiFont(points, row.bold));
    }
}

ScreenArea MainWindowFit::screenArea() const
{
    return m_screenArea ? m_screenArea() : ScreenAreaOf(m_window);
}

void MainWindowFit::centre()
{
    // Its size is its own (fitted no further than kMinWindowFit): only its place, by the frame
    // it has now.
    const QRect outer = m_window.frameGeometry();
    const QRect inner = m_window.geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QRect placed =
        FittedGeometry(inner, frame, m_window.size(), screenArea().available, true);
    // QWidget::move places the frame's corner of a top-level window, so the margins come off the
    // client corner.
    m_window.move(placed.topLeft() - QPoint(frame.left(), frame.top()));
}

} // namespace vx16t
