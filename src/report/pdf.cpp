/*
 * Lays HTML out as an A4 PDF, leaving target checks, replacement and error texts to SaveFile.
 */
#include "report/pdf.h"

#include "record/savefile.h"
#include "report/fonts.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace vx16t::report {

QString WritePdf(const QString& html, const QString& path)
{
    return record::SaveFile(path, [&html](QIODevice& device) {
        // Local to the callback, so the writer is destroyed before SaveFile flushes or commits the
        // device it points to.
        QPdfWriter pdf(&device);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setTitle(QCoreApplication::translate("report", "VX16-T 模块报告"));
        pdf.setCreator(QStringLiteral("vx16t"));
        QTextDocument document;
        document.setDefaultFont(SongtiFont(10.5));
        document.setHtml(html);
        document.print(&pdf);
        return true;
    });
}

} // namespace vx16t::report
