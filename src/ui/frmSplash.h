#pragma once
// The splash window: a borderless picture with the product's title line, version and the maker's
// web address. Counts 100 ms ticks from when it is first shown or active; opens the main window at
// the 15th and closes itself at the 20th, whatever was clicked meanwhile. A click on the picture
// closes it at once.

#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <functional>

class QGroupBox;
class QLabel;
class QTimer;

namespace vx16t {

// Makes the main window; called once, inside the splash's 15th tick. The window it returns is
// shown and closes, and is released, like any top-level window of the program.
using MainWindowFactory = std::function<QWidget*()>;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 100;
    static constexpr std::int32_t kShowMainTick = 15;
    static constexpr std::int32_t kCloseTick = 20;
    static_assert(kShowMainTick < kCloseTick, "the splash opens the main window before it closes");

    // True from the program's start (Module1::Main sets it) until the splash opens the main
    // window; while true, the splash counts down whenever it is the active window.
    static inline bool CountdownDue = false;

    explicit frmSplash(MainWindowFactory makeMainWindow, QWidget* parent = nullptr);
    ~frmSplash() override;

    std::int32_t SplashTicks() const { return m_SplashTicks; }
    bool countdownRunning() const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Timer1_Timer();
    void setCountdownRunning(bool running);
    void setUrlColour(const QColor& colour);

    MainWindowFactory m_makeMainWindow;
    QPixmap m_picture;
    QTimer* m_Timer1 = nullptr;
    QGroupBox* m_Frame1 = nullptr;
    QLabel* m_Label1 = nullptr;
    QLabel* m_labURL = nullptr;
    std::int32_t m_SplashTicks = 0;
};

} // namespace vx16t
