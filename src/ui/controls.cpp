/*
 * Holds the main window as constant tables and answers questions about them. Controls() hands out
 * the rows in creation order, ControlNamed finds a single row, and the full-view widths are
 * computed from the rows' places, so moving a control in the table moves these results with it.
 * Texts stay in the table as Chinese source strings and are translated when ControlText or
 * ControlCaption is called. List entries are named in a row by an Entries value, which EntryTexts
 * turns into strings, partly from constants here and partly from the protocol tables.
 */
#include "ui/controls.h"

#include "lang/language.h"
#include "lang/text.h"
#include "protocol/catalogue.h"
#include "protocol/registers.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>

namespace vx16t {

namespace {

using K = ControlKind;
using E = Entries;
// Written as 0xRRGGBB like ControlRow::rgb, so the lowest byte is the blue one.
constexpr std::uint32_t kPureBlue = 0x0000FF;
// QT_TRANSLATE_NOOP only marks the string for the translation tools and leaves it as it is. The
// lookup happens later in ControlText, whose context must stay "controls" to match. The eight
// offset boxes just1 to just8 share this tip.
constexpr const char* kOffsetTip = QT_TRANSLATE_NOOP("controls", "设置范围为(-12.8~12.7)");

// Row order is creation order; a frame comes before its controls. Buttons of the request
// catalogue take their captions from it (text nullptr).
// clang-format off
constexpr std::array kControls = std::to_array<ControlRow>({
    {K::Label, "Label5", nullptr, QT_TRANSLATE_NOOP("controls", "VX16-T 调试软件"), {225, 120, 9120, 615}, 27.75, E::None, true, nullptr, true, true, kPureBlue},

    // Port panel
    {K::Frame, "Frame1", nullptr, QT_TRANSLATE_NOOP("controls", "通迅口"), {240, 840, 3810, 1095}, 9},
    {K::DropDownList, "ComboPort", "Frame1", "", {120, 240, 975, 300}, 9},
    {K::DropDownList, "Combt", "Frame1", "", {1200, 240, 1215, 330}, 10.5, E::PcRates, false, QT_TRANSLATE_NOOP("controls", "不支持43000")},
    {K::DropDownList, "StopBit", "Frame1", "", {2520, 240, 1215, 330}, 10.5, E::PcStopBits, false, QT_TRANSLATE_NOOP("controls", "PC端停止位不支持1.5位")},
    {K::DropDownList, "Parity", "Frame1", "", {2520, 600, 1215, 330}, 10.5, E::PcParity, false, QT_TRANSLATE_NOOP("controls", "校验")},
    {K::Button, "cmdClosePort", "Frame1", QT_TRANSLATE_NOOP("controls", "关闭"), {480, 600, 555, 345}, 9},
    {K::Button, "cmdOpenPort", "Frame1", QT_TRANSLATE_NOOP("controls", "打开"), {1440, 585, 585, 345}, 9},
    {K::Button, "Command1", "Frame1", QT_TRANSLATE_NOOP("controls", "自动查找"), {4200, 225, 1335, 735}, 0, E::None, false, QT_TRANSLATE_NOOP("controls", "请先关闭串口"), false},

    // Target station and the restart
    {K::Frame, "Frame15", nullptr, QT_TRANSLATE_NOOP("controls", "站地址"), {6840, 960, 975, 810}, 10.5},
    {K::TextBox, "Slaveaddr", "Frame15", "0", {105, 315, 735, 375}, 0, E::None, true, QT_TRANSLATE_NOOP("controls", "需要配置的设备的站地址，广播请用0")},
    {K::Button, "Command59", nullptr, nullptr, {8040, 1080, 1335, 615}},

    // Module station address
    {K::Frame, "Frame5", nullptr, QT_TRANSLATE_NOOP("controls", "站地址设置"), {225, 2040, 2910, 855}, 10.5},
    {K::Button, "Command21", "Frame5", nullptr, {75, 360, 855, 375}},
    {K::TextBox, "fhGPRSaddr", "Frame5", "", {1035, 360, 855, 375}, 0, E::None, true},
    {K::Button, "Command20", "Frame5", nullptr, {1935, 360, 855, 375}},

    // Module baud rate
    {K::Frame, "Frame7", nullptr, QT_TRANSLATE_NOOP("controls", "波特率"), {240, 3000, 3015, 855}, 10.5},
    {K::Button, "Command6", "Frame7", nullptr, {120, 360, 735, 375}},
    {K::DropDownList, "bt", "Frame7", "", {960, 360, 1095, 330}, 10.5, E::BaudCodes, false, QT_TRANSLATE_NOOP("controls", "不支持43000")},
    {K::Button, "Command7", "Frame7", nullptr, {2160, 360, 735, 375}},

    // Module stop bits
    {K::Frame, "Frame24", nullptr, QT_TRANSLATE_NOOP("controls", "停止位"), {240, 3960, 3015, 855}, 10.5},
    {K::Button, "Command64", "Frame24", nullptr, {120, 360, 735, 375}},
    {K::DropDownList, "usart_stop", "Frame24", "", {960, 360, 1095, 330}, 10.5, E::StopCodes, false, QT_TRANSLATE_NOOP("controls", "PC端不支持1.5，可使用2.0停止位测试")},
    {K::Button, "Command65", "Frame24", nullptr, {2160, 360, 735, 375}},

    // Module parity
    {K::Frame, "Frame23", nullptr, QT_TRANSLATE_NOOP("controls", "校验"), {240, 4920, 3015, 795}, 10.5},
    {K::Button, "Command60", "Frame23", nullptr, {120, 240, 735, 375}},
    {K::DropDownList, "usart_PS", "Frame23", "", {960, 240, 1095, 330}, 10.5, E::ParityCodes},
    {K::Button, "Command57", "Frame23", nullptr, {2160, 240, 735, 375}},

    // Random identifier
    {K::Frame, "Frame11", nullptr, "ID", {240, 5760, 3015, 810}, 10.5},
    {K::TextBox, "random_ID", "Frame11", "", {105, 315, 1815, 375}, 0, E::None, true, QT_TRANSLATE_NOOP("controls", "随机ID，会重复")},
    {K::Button, "Command58", "Frame11", nullptr, {2040, 315, 855, 375}},

    // Live temperatures
    {K::Frame, "Frame3", nullptr, QT_TRANSLATE_NOOP("controls", "实时温度(℃)"), {3465, 2025, 2655, 4500}, 10.5},
    {K::TextBox, "CH1", "Frame3", "", {120, 315, 975, 375}, 0, E::None, true},
    {K::Button, "Command8", "Frame3", nullptr, {1215, 315, 1335, 375}},
    {K::TextBox, "CH2", "Frame3", "", {105, 765, 975, 375}, 0, E::None, true},
    {K::Button, "Command9", "Frame3", nullptr, {1215, 765, 1335, 375}},
    {K::TextBox, "CH3", "Frame3", "", {105, 1215, 975, 375}, 0, E::None, true},
    {K::Button, "Command10", "Frame3", nullptr, {1215, 1215, 1335, 375}},
    {K::TextBox, "CH4", "Frame3", "", {105, 1665, 975, 375}, 0, E::None, true},
    {K::Button, "Command11", "Frame3", nullptr, {1215, 1680, 1335, 375}},
    {K::TextBox, "CH5", "Frame3", "", {105, 2115, 975, 375}, 0, E::None, true},
    {K::Button, "Command31", "Frame3", nullptr, {1200, 2115, 1335, 375}},
    {K::TextBox, "CH6", "Frame3", "", {90, 2565, 975, 375}, 0, E::None, true},
    {K::Button, "Command30", "Frame3", nullptr, {1200, 2565, 1335, 375}},
    {K::TextBox, "CH7", "Frame3", "", {90, 3015, 975, 375}, 0, E::None, true},
    {K::Button, "Command29", "Frame3", nullptr, {1200, 3015, 1335, 375}},
    {K::TextBox, "CH8", "Frame3", "", {90, 3465, 975, 375}, 0, E::None, true},
    {K::Button, "Command28", "Frame3", nullptr, {1200, 3480, 1335, 375}},
    {K::Button, "Command12", "Frame3", nullptr, {405, 3960, 1665, 375}, 10.5},

    // Offsets
    {K::Frame, "Frame2", nullptr, QT_TRANSLATE_NOOP("controls", "偏移值设置"), {6240, 2025, 3135, 4500}, 10.5, E::None, false, "(-12.8-12.7)"},
    {K::Button, "Command3", "Frame2", nullptr, {120, 360, 855, 375}},
    {K::TextBox, "just1", "Frame2", "0", {1080, 360, 855, 375}, 0, E::None, true, kOffsetTip},
    {K::Button, "Command2", "Frame2", nullptr, {2160, 360, 855, 375}},
    {K::Button, "Command13", "Frame2", nullptr, {135, 810, 855, 375}},
    {K::TextBox, "just2", "Frame2", "0", {1095, 810, 855, 375}, 0, E::None, true, kOffsetTip},
    {K::Button, "Command14", "Frame2", nullptr, {2175, 810, 855, 375}},
    {K::Button, "Command15", "Frame2", nullptr, {135, 1260, 855, 375}},
    {K::TextBox, "just3", "Frame2", "0", {1095, 1260, 855, 375}, 0, E::None, true, kOffsetTip},
    {K::Button, "Command16", "Frame2", nullptr, {2175, 1260, 855, 375}},
    {K::Button, "Command17", "Frame2", nullptr, {135, 1710, 855, 375}},
    {K::TextBox, "just4", "Frame2", "0", {1095, 1710, 855, 375}, 0, E::None, true, kOffsetTip},
    {K::Button, "Command18", "Frame2", nullptr, {2175, 1710, 855, 375}},
    {K::Button, "Command38", "Frame2", nullptr, {120, 2160, 855, 375}},
    {K::TextBox, "just5", "Frame2", "0", {1080, 2160, 855, 375}, 0, E::None, true, kOffsetTip},
    {K::Button, "Command39", "Frame2", nullptr, {2160, 2160, 855, 375}},
    {K::Button, "Command37", "Frame2", nullptr, {135, 2610, 855, 375}},
    {K::TextBox, "just6", "Frame2", "0", {1095, 2610, 855, 375}, 0, E::None, true, kOffsetTip},
    {K::Button, "Command36", "Frame2", nullptr, {2175, 2610, 855, 375}},
    {K::Button, "Command35", "Frame2", nullptr, {135, 3060, 855, 375}},
    {K::TextBox, "just7", "Frame2", "0", {1095, 3060, 855, 375}, 0, E::None, true, kOffsetTip},
    {K::Button, "Command34", "Frame2", nullptr, {2175, 3060, 855, 375}},
    {K::Button, "Command33", "Frame2", nullptr, {135, 3510, 855, 375}},
    {K::TextBox, "just8", "Frame2", "0", {1095, 3510, 855, 375}, 0, E::None, true, kOffsetTip},
    {K::Button, "Command32", "Frame2", nullptr, {2175, 3510, 855, 375}},
    {K::Button, "Command24", "Frame2", "Reset", {2340, 0, 780, 330}, 9},
    {K::Button, "Command19", "Frame2", nullptr, {135, 3960, 1350, 375}, 10.5},
    {K::Button, "Command22", "Frame2", nullptr, {1620, 3960, 1395, 375}, 10.5},

    // Monitor; CLR overlaps its top right corner and is drawn above it
    {K::Monitor, "txtMonitor", nullptr, "", {225, 6720, 9090, 1605}, 9},
    {K::Button, "Command23", nullptr, "CLR", {8160, 6600, 825, 330}},

    // Thermocouple types: hidden, beyond the client width
    {K::Frame, "Frame4", nullptr, QT_TRANSLATE_NOOP("controls", "传感器类型设置"), {12360, 2280, 3630, 4545}, 10.5, E::None, false, nullptr, false},
    {K::Button, "Command26", "Frame4", nullptr, {135, 360, 735, 375}},
    {K::DropDownCombo, "Array_type_CH1", "Frame4", QT_TRANSLATE_NOOP("controls", "请选择"), {990, 360, 1215, 330}, 10.5, E::TypeCodes},
    {K::Button, "Command27", "Frame4", nullptr, {2295, 360, 1230, 375}},
    {K::Button, "Command41", "Frame4", nullptr, {135, 855, 735, 375}},
    {K::DropDownCombo, "Array_type_CH2", "Frame4", QT_TRANSLATE_NOOP("controls", "请选择"), {975, 855, 1215, 330}, 10.5, E::TypeCodes},
    {K::Button, "Command40", "Frame4", nullptr, {2295, 855, 1230, 375}},
    {K::Button, "Command43", "Frame4", nullptr, {135, 1305, 735, 375}},
    {K::DropDownCombo, "Array_type_CH3", "Frame4", QT_TRANSLATE_NOOP("controls", "请选择"), {990, 1305, 1215, 330}, 10.5, E::TypeCodes},
    {K::Button, "Command42", "Frame4", nullptr, {2295, 1305, 1230, 375}},
    {K::Button, "Command45", "Frame4", nullptr, {135, 1755, 735, 375}},
    {K::DropDownCombo, "Array_type_CH4", "Frame4", QT_TRANSLATE_NOOP("controls", "请选择"), {990, 1755, 1215, 330}, 10.5, E::TypeCodes},
    {K::Button, "Command44", "Frame4", nullptr, {2295, 1755, 1230, 375}},
    {K::Button, "Command47", "Frame4", nullptr, {135, 2205, 735, 375}},
    {K::DropDownCombo, "Array_type_CH5", "Frame4", QT_TRANSLATE_NOOP("controls", "请选择"), {990, 2205, 1215, 330}, 10.5, E::TypeCodes},
    {K::Button, "Command46", "Frame4", nullptr, {2295, 2205, 1230, 375}},
    {K::Button, "Command49", "Frame4", nullptr, {135, 2655, 735, 375}},
    {K::DropDownCombo, "Array_type_CH6", "Frame4", QT_TRANSLATE_NOOP("controls", "请选择"), {990, 2655, 1215, 330}, 10.5, E::TypeCodes},
    {K::Button, "Command48", "Frame4", nullptr, {2295, 2655, 1230, 375}},
    {K::Button, "Command51", "Frame4", nullptr, {135, 3105, 735, 375}},
    {K::DropDownCombo, "Array_type_CH7", "Frame4", QT_TRANSLATE_NOOP("controls", "请选择"), {990, 3105, 1215, 330}, 10.5, E::TypeCodes},
    {K::Button, "Command50", "Frame4", nullptr, {2295, 3105, 1230, 375}},
    {K::Button, "Command53", "Frame4", nullptr, {135, 3555, 735, 375}},
    {K::DropDownCombo, "Array_type_CH8", "Frame4", QT_TRANSLATE_NOOP("controls", "请选择"), {990, 3555, 1215, 330}, 10.5, E::TypeCodes},
    {K::Button, "Command52", "Frame4", nullptr, {2295, 3555, 1230, 375}},
    {K::Button, "Command56", "Frame4", "Reset", {2835, 0, 780, 330}, 9},
    {K::Button, "Command55", "Frame4", nullptr, {360, 4050, 1350, 375}, 10.5},
    {K::Button, "Command54", "Frame4", nullptr, {1845, 4050, 1395, 375}, 10.5},

    // Module temperature: hidden, beyond the client width
    {K::Frame, "Frame6", nullptr, QT_TRANSLATE_NOOP("controls", "模块温度"), {12360, 6960, 3375, 855}, 10.5, E::None, false, nullptr, false},
    {K::TextBox, "NtcTemp", "Frame6", "", {240, 360, 2055, 375}, 0, E::None, true},
    {K::Button, "Command25", "Frame6", nullptr, {2400, 360, 855, 375}},

    // Hidden buttons without behaviour
    {K::Button, "Command4", nullptr, QT_TRANSLATE_NOOP("controls", "停止"), {5400, 840, 855, 495}, 0, E::None, false, nullptr, false},
    {K::Button, "Command5", nullptr, "Command5", {5640, 1395, 615, 375}, 0, E::None, false, nullptr, false},
});
// clang-format on

constexpr std::array kTimers = std::to_array<TimerRow>({
    {"timerPCComm", 0}, // the port object sets 50 ms when it takes the timer over
    {"Timer1", 300},
    {"Timer2", 300},
});

// Builds one string per table entry, with textOf picking the text out of an entry. The order of
// the table is kept and nothing is skipped, so position n in the list is entry n of the table; an
// empty table gives an empty list.
template <typename Table, typename TextOf> QStringList textsOf(const Table& table, TextOf textOf)
{
    QStringList texts;
    for (const auto& entry : table) {
        texts << ViewText(textOf(entry));
    }
    return texts;
}

// The textOf for tables whose entries are texts already, or convert to one. It returns a view and
// copies nothing, so the table's characters must outlive the call, as they do for constants.
std::string_view itself(std::string_view text)
{
    return text;
}

} // namespace

// The span points into a constant with static lifetime, so callers may keep it and references to
// its rows. Code that creates widgets while walking it relies on a frame standing before the
// controls that name it as parent. Places inside a frame count from that frame: ComboPort at left
// 120 in Frame1 at left 240 lies at 360 in the client area.
std::span<const ControlRow> Controls()
{
    return kControls;
}
// Gives the declared intervals only; no timer is created or started here. The span stays valid for
// the whole run, like that of Controls().
std::span<const TimerRow> Timers()
{
    return kTimers;
}

// Makes a new list on every call. Entries that pass through a translation are in the language
// running at that moment, so a list filled earlier does not change by itself when the language
// does. The switch has no default, which lets a compiler warn when a new Entries value has no
// case.
QStringList EntryTexts(Entries entries)
{
    switch (entries) {
    case Entries::None:
        return {};
    case Entries::PcRates:
        // Plain digits in ascending order, the same in every language. Positions count from 0, so
        // "9600" is at 5 and "115200" at 11; inserting a rate shifts the positions after it.
        return {"300",   "600",   "1200",  "2400",  "4800",  "9600",
                "19200", "38400", "43000", "56000", "57600", "115200"};
    case Entries::PcStopBits:
        // 1.5 is left out because the PC side does not support it, as the tooltip of StopBit tells
        // the user.
        return {"1", "2"};
    case Entries::PcParity:
        // These words bypass translation, so code that reads the selected text meets the same
        // three strings in every language.
        return {"None", "Odd", "Even"};
    case Entries::BaudCodes: {
        // "不支持" is the module's own entry text; the rates are numbers.
        QStringList texts;
        // Entries here are structs, of which only the text is shown. They go through ProtocolText
        // where the other module lists use ViewText, hence the separate loop. The order of the
        // table is kept here too.
        for (const BaudCodeEntry& e : kBaudCodeEntries)
            texts << ProtocolText(e.text);
        return texts;
    }
    case Entries::StopCodes:
        return textsOf(kStopCodeEntries, itself);
    case Entries::ParityCodes:
        return textsOf(kParityCodeEntries, itself);
    case Entries::TypeCodes:
        return textsOf(kTypeEntries, itself);
    }
    // Reached only by a value that is none of the enumerators, such as one made by a cast; it then
    // behaves like Entries::None.
    return {};
}

// Walks the table from the top and returns the first row with this name, so names must be unique
// for every row to be reachable. The reference points into the constant table and stays valid for
// the whole run.
const ControlRow& ControlNamed(std::string_view name)
{
    for (const ControlRow& row : kControls) {
        // A string_view on one side makes this compare characters, not pointers, so a name built
        // elsewhere matches as well. Case counts.
        if (name == row.name)
            return row;
    }
    // Stops a debug build on a misspelt name. Where Qt's asserts are compiled out, the first row,
    // Label5, is returned so that the reference is still a valid one; the caller then works with
    // the wrong control's data.
    Q_ASSERT_X(false, "ControlNamed", "no such control");
    return kControls.front();
}

// With the present table, Frame4 gives 12360 + 3630 + 240 = 16230 twips and Frame6 gives 12360 +
// 3375 + 240 = 15975. The larger one wins, 16230 twips or 1082 pixels at 96 dpi. The 240 is the
// left place of Frame1, used as the margin on the right.
int FullViewWidthTwips()
{
    // Starting from the normal width means that the full view is never narrower than the normal
    // one.
    int right = kClientWidthTwips;
    for (const char* name : kAllFunctionsControls) {
        const ControlRow& row = ControlNamed(name);
        // Only places on the window itself can be compared with the client width. Command1 lies in
        // Frame1 and its left of 4200 counts from that frame, so it is skipped;
        // FullViewPortFrameWidthTwips makes room for it instead.
        if (!row.parent)
            right = std::max(right,
                             row.place.left + row.place.width + ControlNamed("Frame1").place.left);
    }
    return right;
}

// Both controls lie in Frame1, so their places add up without the frame's own left: 4200 + 1335 +
// 120 = 5655 twips, against 3810 in the normal view. From its left of 240 the widened frame ends
// at 5895, still short of Frame15 at 6840. A change to either place should keep that gap.
int FullViewPortFrameWidthTwips()
{
    const ControlRow& scan = ControlNamed("Command1");
    return scan.place.left + scan.place.width + ControlNamed("ComboPort").place.left;
}

QString MonitorNotice()
{
    // Only the source strings are static; each call translates them afresh, so the notice follows
    // the running language. Every line is a translation entry of its own, and its wording here is
    // the key, so editing a line also needs its translations updated.
    static constexpr std::array kLines{
        QT_TRANSLATE_NOOP("controls", "本软件不支持43000波特率"),
        QT_TRANSLATE_NOOP("controls", "自动查找功能只能接一个设备"),
        QT_TRANSLATE_NOOP("controls", "8种热电偶类型可选择，"),
        QT_TRANSLATE_NOOP("controls", "正负温测量，温度精确到一位小数点"),
    };
    QString notice;
    // The last line gets its CR LF too, so text appended to the notice starts on a line of its
    // own.
    for (const char* line : kLines)
        notice += ControlText(line) + QStringLiteral("\r\n");
    return notice;
}

// The Chinese text itself is the lookup key. When no installed translator knows it, Qt returns the
// source text, so a missing translation shows in Chinese instead of leaving the control blank.
// Null is caught first and gives an empty string.
QString ControlText(const char* text)
{
    return text ? QCoreApplication::translate("controls", text) : QString();
}

// A row's own text comes first, also for buttons: Command24 shows "Reset" without a look at the
// catalogue. Command59 has nullptr, so its caption is looked up by its control name. Any other
// kind of control with nullptr gets an empty text.
QString ControlCaption(const ControlRow& row)
{
    if (row.text || row.kind != ControlKind::Button)
        return ControlText(row.text);
    // The control name is the key to the catalogue, so renaming a button in the table without its
    // operation breaks this lookup.
    const Operation* op = FindOperation(row.name);
    Q_ASSERT_X(op, "ControlCaption", "a button without a text must send");
    // Where asserts are compiled out, a button without an operation shows its control name, which
    // avoids reading through a null pointer and makes the gap visible in the window.
    return op ? ProtocolText(op->caption) : QString::fromUtf8(row.name);
}

} // namespace vx16t
