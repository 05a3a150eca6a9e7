#include "ui/frmSplash.h"

#include "report/fonts.h"
#include "ui/ModOpenFile.h"
#include "ui/maker.h"
#include "ui/splashart.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <utility>

namespace vx16t {

namespace {

constexpr const char* kProductTitle =
    QT_TRANSLATE_NOOP("vx16t::frmSplash", "VX16-T温度变送模块调试软件 Kelvaro");
constexpr const char* kVersion = "V1.0";

// Places in twips; 15 twips make a pixel at 96 dpi. The client area of 12015 x 10680 twips is
// 801 x 712 pixels; the frame strip begins at row 642, right below the 641 rows of the picture.
constexpr int kTwipsPerPixel = 15;
constexpr int px(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

struct Place {
    int left, top, width, height;
    QRect pixels() const { return {px(left), px(top), px(width), px(height)}; }
};

constexpr Place kClient{0, 0, 12015, 10680};
constexpr Place kFrame1{0, 9630, 12030, 1005};
constexpr Place kLabel1{135, 270, 7260, 285};  // inside Frame1
constexpr Place kLabURL{5190, 540, 2160, 180}; // inside Frame1
constexpr double kLabelPt = 9;

} // namespace

frmSplash::frmSplash(MainWindowFactory makeMainWindow, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool),
      m_makeMainWindow(std::move(makeMainWindow)), m_picture(SplashPicture())
{
    setWindowTitle(QStringLiteral("Form1"));
    // A tool window does not end the program when it closes; the splash must, while it is the
    // only window.
    setAttribute(Qt::WA_QuitOnClose, true);
    setFixedSize(kClient.pixels().size());

    m_Timer1 = new QTimer(this);
    m_Timer1->setTimerType(Qt::PreciseTimer);
    m_Timer1->setInterval(kTickMs);
    connect(m_Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);

    m_Frame1 = new QGroupBox(tr("版权信息"), this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    m_Frame1->setGeometry(kFrame1.pixels());
    m_Frame1->setMouseTracking(true);
    m_Frame1->installEventFilter(this);

    m_Label1 = new QLabel(m_Frame1);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    m_Label1->setGeometry(kLabel1.pixels());
    m_Label1->setFont(SongtiFont(kLabelPt));
    m_Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_labURL = new QLabel(QString::fromLatin1(kMakerUrl), m_Frame1);
    m_labURL->setObjectName(QStringLiteral("labURL"));
    m_labURL->setFont(SongtiFont(kLabelPt));
    m_labURL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labURL->setCursor(Qt::PointingHandCursor);
    m_labURL->setMouseTracking(true);
    m_labURL->installEventFilter(this);
    // It sizes itself to its text, keeping the right edge where it was placed.
    const QRect urlPlace = kLabURL.pixels();
    m_labURL->adjustSize();
    m_labURL->move(urlPlace.right() + 1 - m_labURL->width(), urlPlace.top());

    Form_Load();
}

frmSplash::~frmSplash() = default;

void frmSplash::Form_Load()
{
    m_Label1->setText(tr(kProductTitle) + QLatin1Char(' ') + QString::fromLatin1(kVersion));
}

bool frmSplash::countdownRunning() const
{
    return m_Timer1->isActive();
}

void frmSplash::setCountdownRunning(bool running)
{
    if (running && !m_Timer1->isActive())
        m_Timer1->start();
    else if (!running)
        m_Timer1->stop();
}

bool frmSplash::event(QEvent* event)
{
    // Becoming active starts the countdown while it is due; it never stops it. Once the main
    // window is open the countdown must run to its end, or a click on the frame strip (which
    // activates the splash again) would leave the splash standing over the main window.
    if (event->type() == QEvent::WindowActivate && CountdownDue)
        setCountdownRunning(true);
    return QWidget::event(event);
}

void frmSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A desktop may never make a borderless tool window the active one; the countdown must not
    // wait for that, or the program would hang on its splash.
    if (CountdownDue)
        setCountdownRunning(true);
}

void frmSplash::Timer1_Timer()
{
    ++m_SplashTicks;
    if (m_SplashTicks == kShowMainTick) {
        CountdownDue = false;
        if (QWidget* mainWindow = m_makeMainWindow ? m_makeMainWindow() : nullptr) {
            mainWindow->setAttribute(Qt::WA_DeleteOnClose);
            mainWindow->show();
            mainWindow->raise();
            mainWindow->activateWindow();
        }
    } else if (m_SplashTicks == kCloseTick) {
        m_Timer1->stop();
        m_SplashTicks = 0;
        close();
    }
}

void frmSplash::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void frmSplash::mousePressEvent(QMouseEvent* event)
{
    // Only the picture area closes the splash; clicks on the frame strip end up here too, as
    // neither the frame nor its labels take them.
    if (event->button() == Qt::LeftButton &&
        !m_Frame1->geometry().contains(event->position().toPoint())) {
        m_Timer1->stop();
        close();
        return;
    }
    QWidget::mousePressEvent(event);
}

void frmSplash::setUrlColour(const QColor& colour)
{
    QPalette palette = m_labURL->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_labURL->setPalette(palette);
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_labURL) {
        if (event->type() == QEvent::MouseMove) {
            setUrlColour(QColor(0, 0, 255));
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            ModOpenFile::ShellOpen(m_labURL->text(), QString(), ModOpenFile::kShowNoActivate);
            return true;
        }
    } else if (watched == m_Frame1 && event->type() == QEvent::MouseMove) {
        // Over Frame1 itself, not over one of its labels (whose moves also reach Frame1).
        const auto* move = static_cast<QMouseEvent*>(event);
        if (m_Frame1->childAt(move->position().toPoint()) == nullptr)
            setUrlColour(QColor(0, 0, 0));
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vx16t
