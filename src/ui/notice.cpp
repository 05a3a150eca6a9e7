/*
 * Builds a message box from a notice value, waits for it to be dismissed, and opens the saved file
 * only when its own button was the one clicked.
 */
#include "ui/notice.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

namespace vx16t {

void ShowModalNotice(const Notice& notice, QWidget* parent)
{
    QMessageBox box(notice.icon, notice.title, notice.text, QMessageBox::Ok, parent);
    QPushButton* open = nullptr;
    if (!notice.openPath.isEmpty()) {
        open =
            box.addButton(QCoreApplication::translate("Notice", "打开"), QMessageBox::ActionRole);
        open->setObjectName("openSavedFile");
    }
    box.exec();
    // Null when the notice carried no path.
    if (open && box.clickedButton() == open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(notice.openPath));
}

} // namespace vx16t
