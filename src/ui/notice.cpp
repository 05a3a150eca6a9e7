#include "notice.h"

namespace vx16t {

void ShowModalNotice(const Notice& notice, QWidget* parent)
{
    QMessageBox box(notice.icon, notice.title, notice.text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace vx16t
