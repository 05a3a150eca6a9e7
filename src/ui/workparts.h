#pragma once
// The parts that the windows doing line work of their own (profiles, calibration, commissioning)
// build alike: named buttons, a status line, a read-only text and the row of buttons with
// "关闭" at its right end. Object names are what the tests find the parts by.

#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace vx16t {

QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent,
                        bool enabled = true);
// A label that wraps its lines.
QLabel* MakeStatusLine(const QString& text, const char* name, QWidget* parent);
QPlainTextEdit* MakeReadOnlyText(const char* name, QWidget* parent);
// `left` from the left end, a stretch, then `right` ("关闭" last).
QHBoxLayout* MakeButtonRow(std::initializer_list<QPushButton*> left,
                           std::initializer_list<QPushButton*> right);

} // namespace vx16t
