// Renders the trend window with a made-up run of ten minutes into a PNG, for looking at it
// without a display:
//   QT_QPA_PLATFORM=offscreen trend_screenshot OUT.png [POLLS]
// CH3 opens for a while, CH8 is open throughout, and a few polls get no reply. The language is
// the system's, as in the tool: LANG=en_US.UTF-8 shows the English window.

#include "faketrendsource.h"
#include "lang/language.h"
#include "trend/TrendWindow.h"

#include <QApplication>
#include <cmath>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    vx16t::SetUpLanguage({QString::fromLocal8Bit(argv[0])});
    if (argc < 2) {
        std::fprintf(stderr, "usage: trend_screenshot OUT.png [POLLS]\n");
        return 2;
    }
    const int polls = argc > 2 ? std::atoi(argv[2]) : 600;
    vx16t::test::FakeTrendSource source;
    vx16t::TrendWindow window(source);
    window.show();
    window.start();
    for (int i = 0; i < polls; ++i) {
        vx16t::PollResult r = source.next();
        if (i % 97 == 50) {
            r.kind = vx16t::PollKind::NoReply;
        } else if (i % 151 == 20) {
            r.kind = vx16t::PollKind::Exception;
            r.exceptionCode = 2;
        }
        for (int c = 0; c < vx16t::reg::kChannels; ++c) {
            const double t = i / static_cast<double>(polls);
            const double celsius = 20 + 6 * c + 3 * std::sin(6.28 * (t * (1 + c % 3)) + c);
            r.tenths[static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(std::lround(celsius * 10));
        }
        if (i > polls / 3 && i < polls / 2)
            r.tenths[2] = vx16t::kNoReading;
        r.tenths[7] = vx16t::kNoReading;
        source.answer(r);
    }
    window.redrawNow();
    QApplication::processEvents();
    window.redrawNow();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
