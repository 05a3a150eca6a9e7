#include "ui/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace vx16t {

ScreenArea ScreenAreaOf(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {QRect(0, 0, 1 << 16, 1 << 16), 96.0};
    return {screen->availableGeometry(), screen->logicalDotsPerInchY()};
}

QMargins FrameMarginsOf(const QWidget& window)
{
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
    const QSize size = geometry.size().boundedTo(room).expandedTo(minimum);
    QRect outer(geometry.topLeft() - QPoint(frame.left(), frame.top()), size.grownBy(frame));
    if (centre) {
        outer.moveCenter(available.center());
    } else {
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
    if (!fitter)
        qApp->installEventFilter(fitter = new WindowFitter(qApp));
}

bool WindowFitter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        const Qt::WindowType type = window->windowType();
        if (window->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop) {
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

} // namespace vx16t
