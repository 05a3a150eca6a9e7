// The windows' module link against the simulated module on a pseudo-terminal: a module that
// answers late against the link's reply time-out has each read either give its own values or
// fail; a late reply of one request is never taken for the next one's.

#include "profile/RtuModuleLink.h"
#include "sim/SimulatedModule.h"

#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using vx16t::SimulatedModule;
using namespace vx16t::profile;

namespace {

constexpr std::chrono::milliseconds kTimeout{200};

} // namespace

class TestRtuModuleLink : public QObject {
    Q_OBJECT
private slots:
    void lateRepliesAreNotTakenForTheNext_data();
    void lateRepliesAreNotTakenForTheNext();
};

void TestRtuModuleLink::lateRepliesAreNotTakenForTheNext_data()
{
    QTest::addColumn<double>("lateness"); // in time-outs
    for (const double lateness : {0.0, 0.5, 1.1, 1.6, 3.0})
        QTest::addRow("%.1f time-outs late", lateness) << lateness;
}

void TestRtuModuleLink::lateRepliesAreNotTakenForTheNext()
{
    QFETCH(double, lateness);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimulatedModule module(3);
    module.setDriftInterval(0ms);
    // Types and offsets are both eight registers: one read's reply fits the other's request.
    std::vector<std::uint16_t> types, offsets;
    for (int ch = 1; ch <= 8; ++ch) {
        module.setThermocoupleType(ch, std::uint16_t(ch - 1));
        module.setOffset(ch, std::int16_t(-10 * ch));
        types.push_back(std::uint16_t(ch - 1));
        offsets.push_back(std::uint16_t(std::int16_t(-10 * ch)));
    }
    SimulatedModule::Misbehaviour late;
    late.lateBy = std::chrono::milliseconds(int(lateness * double(kTimeout.count())));
    module.setMisbehaviour(late);
    QString error;
    QVERIFY2(module.start(&error), qPrintable(error));
    const QString device = dir.filePath("module");
    QVERIFY2(module.link(device, &error), qPrintable(error));

    RtuModuleLink link(device, kTimeout);
    QCOMPARE(link.moveTo(Address{}), LinkStatus::Ok);
    int heard = 0;
    for (int round = 0; round < 3; ++round) {
        for (const auto& [first, held] :
             {std::pair{vx16t::reg::kTypeFirst, &types}, {vx16t::reg::kOffsetFirst, &offsets}}) {
            std::vector<std::uint16_t> values;
            const LinkStatus status = link.read(first, 8, values);
            if (status == LinkStatus::Ok) {
                QCOMPARE(values, *held);
                ++heard;
            } else {
                QVERIFY2(status == LinkStatus::NoReply, qPrintable(link.lastFault()));
            }
        }
    }
    if (lateness < 1)
        QCOMPARE(heard, 6);
}

QTEST_GUILESS_MAIN(TestRtuModuleLink)
#include "tst_rtumodulelink.moc"
