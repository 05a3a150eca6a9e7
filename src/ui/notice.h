#pragma once
// The modal message boxes of the window, as values, so that a test can record them instead of
// waiting for a click.

#include <QMessageBox>
#include <QString>
#include <functional>

namespace vx16t {

struct Notice {
    QString text;
    QString title; // empty: no title of its own
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // A file just saved: the box offers "打开" beside OK, which opens it in the desktop's viewer.
    QString openPath = {};
};

// Shows one notice; returns when it has been dismissed.
using NoticeHook = std::function<void(const Notice&)>;

// The real thing: a modal box with an OK button over parent.
void ShowModalNotice(const Notice& notice, QWidget* parent);

} // namespace vx16t
