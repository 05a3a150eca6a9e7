// The line handed to the chart for one channel: every column's min and max stay on it, a gap
// is one NaN point, a lone reading is a short dash, and a level stretch is only its two ends.

#include "trend/ChartLine.h"

#include <QTest>
#include <array>
#include <cmath>
#include <random>

using namespace vx16t;

namespace {

constexpr int kChannel = 2;
constexpr std::int64_t kColumnMs = 10;

// One column a word: "." nothing, "g" a gap alone, "250" a reading of 25.0 °C, "248:252" min and
// max, and a trailing "g" a gap after the readings ("250g").
DownSampled Columns(const QStringList& words)
{
    DownSampled d;
    d.width = static_cast<int>(words.size());
    d.fromMs = 0;
    d.toMs = d.width * kColumnMs;
    d.columns.assign(static_cast<std::size_t>(reg::kChannels * d.width), ColumnSample{});
    for (int x = 0; x < d.width; ++x) {
        QString word = words[x];
        ColumnSample s;
        if (word.endsWith('g')) {
            s.hasGap = true;
            word.chop(1);
        }
        if (!word.isEmpty() && word != ".") {
            const QStringList range = word.split(':');
            s.hasValue = true;
            s.minTenths = static_cast<std::int16_t>(range.front().toInt());
            s.maxTenths = static_cast<std::int16_t>(range.back().toInt());
        }
        // The other channels read something else, so that only kChannel's columns can show.
        for (int c = 0; c < reg::kChannels; ++c) {
            ColumnSample& at = d.columns[static_cast<std::size_t>(c * d.width + x)];
            if (c == kChannel)
                at = s;
            else
                at = {-999, 999, true, false};
        }
    }
    return d;
}

double Mid(int x)
{
    return (static_cast<double>(x) + 0.5) * kColumnMs;
}

// Whether p lies on the segment from a to b.
bool OnSegment(QPointF p, QPointF a, QPointF b)
{
    const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
    return std::abs(cross) < 1e-9 && p.x() >= std::min(a.x(), b.x()) - 1e-9 &&
           p.x() <= std::max(a.x(), b.x()) + 1e-9 && p.y() >= std::min(a.y(), b.y()) - 1e-9 &&
           p.y() <= std::max(a.y(), b.y()) + 1e-9;
}

// Whether p lies on the drawn line: on one of its points, or on a segment between two points
// with no gap between them.
bool OnLine(QPointF p, const QList<QPointF>& line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (std::isnan(line[i].y()))
            continue;
        if (line[i] == p)
            return true;
        if (i + 1 < line.size() && !std::isnan(line[i + 1].y()) &&
            OnSegment(p, line[i], line[i + 1]))
            return true;
    }
    return false;
}

QStringList Noise(int columns, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> tenths(245, 255);
    std::uniform_int_distribution<int> kind(0, 19);
    QStringList words;
    for (int x = 0; x < columns; ++x) {
        const int k = kind(random);
        const int a = tenths(random);
        const int b = tenths(random);
        words << (k == 0   ? QStringLiteral("g")
                  : k == 1 ? QStringLiteral("%1g").arg(a)
                  : k < 10 ? QString::number(k < 6 ? 250 : a)
                           : QStringLiteral("%1:%2").arg(std::min(a, b)).arg(std::max(a, b)));
    }
    return words;
}

} // namespace

class tst_ChartLine : public QObject {
    Q_OBJECT
private slots:
    void keepsEveryColumnsMinAndMax_data();
    void keepsEveryColumnsMinAndMax();
    void levelStretchIsItsEnds();
};

void tst_ChartLine::keepsEveryColumnsMinAndMax_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("gaps"); // NaN points: gaps that follow a reading
    QTest::newRow("level") << QStringList{"250", "250", "250", "250", "250"} << 0;
    QTest::newRow("spike in a level line")
        << QStringList{"250", "250", "250:999", "250", "250", "250"} << 0;
    QTest::newRow("dip to the level's value and back")
        << QStringList{"250", "250", "240:250", "250", "250"} << 0;
    QTest::newRow("steps") << QStringList{"250", "250", "251", "251", "251", "249", "249"} << 0;
    QTest::newRow("columns without polls") << QStringList{"250", ".", ".", "250", ".", "250"} << 0;
    QTest::newRow("lone readings between gaps")
        << QStringList{"g", "250g", "g", "251", "g", "252"} << 2;
    QTest::newRow("gap after a level") << QStringList{"250", "250", "250g", "250", "250"} << 1;
    QTest::newRow("noise") << Noise(700, 7) << -1;
    QTest::newRow("noise, other seed") << Noise(700, 11) << -1;
}

void tst_ChartLine::keepsEveryColumnsMinAndMax()
{
    QFETCH(QStringList, columns);
    QFETCH(int, gaps);
    const DownSampled d = Columns(columns);
    const QList<QPointF> line = ChartLine(d, kChannel);

    int nan = 0;
    for (const QPointF& p : line)
        nan += std::isnan(p.y());
    if (gaps >= 0)
        QCOMPARE(nan, gaps);
    int newest = -1;
    for (int x = 0; x < d.width; ++x) {
        const ColumnSample& s = d.at(kChannel, x);
        if (!s.hasValue)
            continue;
        newest = x;
        for (const double tenths : {double(s.minTenths), double(s.maxTenths)}) {
            const QPointF p(Mid(x), tenths / 10.0);
            QVERIFY2(
                OnLine(p, line),
                qPrintable(QStringLiteral("column %1 at %2 is off the line").arg(x).arg(p.y())));
        }
    }
    // Nothing drawn that is not in a column: each point is a column's min or max at its middle,
    // or the end of a lone reading's dash, half a column either side.
    for (const QPointF& p : line) {
        if (std::isnan(p.y()))
            continue;
        const double at = p.x() / kColumnMs - 0.5;
        const bool mid = std::abs(at - std::round(at)) < 1e-9;
        const std::array<int, 2> near =
            mid ? std::array<int, 2>{int(std::lround(at)), -1}
                : std::array<int, 2>{int(std::floor(at)), int(std::ceil(at))};
        const long tenths = std::lround(p.y() * 10);
        bool inColumn = false;
        for (const int x : near) {
            if (x < 0 || x >= d.width)
                continue;
            const ColumnSample& s = d.at(kChannel, x);
            inColumn = inColumn || (s.hasValue && (tenths == s.minTenths || tenths == s.maxTenths));
        }
        QVERIFY2(inColumn, qPrintable(QStringLiteral("%1 at %2").arg(p.y()).arg(p.x())));
    }
    // The newest reading is where the line ends (a NaN after it when a gap follows).
    QVERIFY(newest >= 0);
    qsizetype end = line.size() - 1;
    if (std::isnan(line[end].y()))
        --end;
    const ColumnSample& last = d.at(kChannel, newest);
    QVERIFY(line[end].x() >= Mid(newest));
    QCOMPARE(std::lround(line[end].y() * 10), long{last.maxTenths});
}

void tst_ChartLine::levelStretchIsItsEnds()
{
    // Level stretches hand the chart their two ends, whatever their length; a column between
    // them that leaves the level keeps its own points.
    QStringList columns(600, QStringLiteral("250"));
    QCOMPARE(ChartLine(Columns(columns), kChannel).size(), 2);
    columns[300] = QStringLiteral("240:260");
    const QList<QPointF> line = ChartLine(Columns(columns), kChannel);
    const QList<QPointF> want{{Mid(0), 25.0},   {Mid(299), 25.0}, {Mid(300), 24.0},
                              {Mid(300), 26.0}, {Mid(301), 25.0}, {Mid(599), 25.0}};
    QCOMPARE(line, want);
}

QTEST_GUILESS_MAIN(tst_ChartLine)
#include "tst_ChartLine.moc"
