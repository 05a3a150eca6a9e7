// Writes the tool's icon as PNG files for the desktop's icon theme, at build time:
// vx16t-icon-export DIR SIZE... makes DIR/<size>x<size>/apps/vx16t.png for every size.

#include "ui/icon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: vx16t-icon-export DIR SIZE...\n");
        return 2;
    }
    const QIcon icon = vx16t::AppIcon();
    for (qsizetype i = 2; i < args.size(); ++i) {
        const int size = args[i].toInt();
        if (size <= 0) {
            std::fprintf(stderr, "vx16t-icon-export: not a size: %s\n", qPrintable(args[i]));
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[1]).arg(size);
        const QPixmap pixmap = icon.pixmap(QSize(size, size));
        // An icon theme wants each file at exactly its size.
        const QPixmap exact =
            pixmap.size() == QSize(size, size)
                ? pixmap
                : pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(dir) || !exact.save(dir + QStringLiteral("/vx16t.png"))) {
            std::fprintf(stderr, "vx16t-icon-export: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
