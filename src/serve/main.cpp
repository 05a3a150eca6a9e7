// vx16t-serve: every line of a plant polled by one service, published to the plant's MQTT broker
// and served to Prometheus.

#include "lang/language.h"
#include "serve/service.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vx16t-serve"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VX16T_VERSION));
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (const QString error = vx16t::SetUpLanguage(arguments); !error.isEmpty()) {
        err << "vx16t-serve: " << error << '\n';
        return vx16t::serve::kExitUsage;
    }
    return vx16t::serve::Main(arguments);
}
