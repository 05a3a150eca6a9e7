#pragma once
// The main window declared once: every control with its kind, parent frame, text or entries, place
// and size in twips, font, colour, alignment, tooltip and visibility. frmMain turns the table into
// widgets with one loop; tests and the window find each widget by its control name.

#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vx16t {

// 20 twips make a point; at 96 dots per inch 15 twips make a pixel.
inline constexpr int kTwipsPerPixel = 15;
constexpr int TwipsToPixels(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

inline constexpr int kClientWidthTwips = 9540;
inline constexpr int kClientHeightTwips = 8520;
inline constexpr double kWindowFontPt = 14.25;
inline constexpr const char* kWindowCaption =
    QT_TRANSLATE_NOOP("controls", "VX16-T 热电偶型 调试软件 ");

enum class ControlKind : std::uint8_t {
    Frame,         // a group box with a caption
    Label,         // static text
    TextBox,       // one line of editable text
    Monitor,       // the multi-line log box with a vertical scroll bar
    DropDownList,  // fixed entries only; no selection (-1) is possible
    DropDownCombo, // fixed entries plus editable text that need not be an entry
    Button,
};

// Where a list's entries come from: the PC-side line settings belong to the window, the
// module's code lists to the protocol core's register tables.
enum class Entries : std::uint8_t {
    None,
    PcRates,
    PcStopBits,
    PcParity,
    BaudCodes,
    StopCodes,
    ParityCodes,
    TypeCodes,
};

struct Twips {
    int left, top, width, height;
};

inline constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;

struct ControlRow {
    ControlKind kind;
    const char* name;
    const char* parent; // control name of the frame, nullptr on the window itself
    // Caption or initial text, in Chinese (translated by ControlText). nullptr on a button of the
    // request catalogue: its caption is the catalogue's.
    const char* text;
    Twips place;       // measured from the parent's top-left corner
    double fontPt = 0; // 0: no font of its own, shows the window's 14.25 pt
    Entries entries = Entries::None;
    bool centred = false;
    const char* tooltip = nullptr;
    bool visible = true;
    bool bold = false;
    std::uint32_t rgb = kNoColour; // text colour 0xRRGGBB
};

std::span<const ControlRow> Controls();
// The row of a control by its name; the control must be in the table.
const ControlRow& ControlNamed(std::string_view name);
// The hidden controls that "全部功能" shows: the thermocouple type panel, the module temperature
// panel and the scan button. The other hidden buttons have no behaviour and stay hidden.
inline constexpr std::array<const char*, 3> kAllFunctionsControls{"Frame4", "Frame6", "Command1"};
// The window's width with all functions shown: the hidden panels' right edge plus the same
// margin as on the left.
int FullViewWidthTwips();
// The port frame's width with all functions shown: it reaches past the scan button by the
// margin that its port list keeps on the left.
int FullViewPortFrameWidthTwips();
QStringList EntryTexts(Entries entries);

// A text of the table (a caption, an initial text, a tooltip) in the running language; empty for
// nullptr.
QString ControlText(const char* text);
// What a control shows as its caption or initial text: its own text, or for a button of the
// request catalogue the catalogue's caption, in the running language.
QString ControlCaption(const ControlRow& row);

// The four lines that the monitor box shows when the window opens, each ended by CR LF.
QString MonitorNotice();

// The timers of the window: interval as the window defines it; none runs at start.
struct TimerRow {
    const char* name;
    int intervalMs;
};
std::span<const TimerRow> Timers();

} // namespace vx16t
