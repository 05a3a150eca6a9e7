// The broker's client while the broker is away: messages wait in a bounded queue, the oldest
// dropped when it is full, said once; when the broker comes, what waited reaches it and the
// number dropped is said.

#include "plant.h"
#include "serve/mqttpublisher.h"

#include <QTest>
#include <mutex>

using namespace vx16t::serve;

class TestPublisher : public QObject {
    Q_OBJECT
private slots:
    void queueWhileAwayIsBounded();
};

void TestPublisher::queueWhileAwayIsBounded()
{
    MqttPlan plan;
    plan.host = QStringLiteral("127.0.0.1");
    plan.port = vx16t::test::FreePort(); // nobody listens there yet
    plan.queueLimit = 5;
    QStringList said;
    std::mutex saying;
    MqttPublisher publisher(plan, [&](const QString& message) {
        std::lock_guard lock(saying);
        said << message;
    });
    QString error;
    QVERIFY2(publisher.start(&error), qPrintable(error));
    for (int i = 0; i < 12; ++i)
        publisher.publish({QStringLiteral("vx16t/a/1"), QByteArray::number(i), false});
    QVERIFY(!publisher.isConnected());
    QCOMPARE(publisher.queued(), 5U);
    QCOMPARE(publisher.dropped(), 7U);
    {
        std::lock_guard lock(saying);
        QCOMPARE(said.filter(QStringLiteral("MQTT 队列已满 (5 条)")).size(), 1);
    }
    QTest::qWait(3500); // tried again at least twice, said once
    {
        std::lock_guard lock(saying);
        QCOMPARE(said.filter(QStringLiteral("暂不可达")).size(), 1);
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    vx16t::test::Broker broker(dir.path());
    QVERIFY(broker.start(plan.port));
    QTRY_VERIFY2_WITH_TIMEOUT(publisher.isConnected() && publisher.queued() == 0,
                              qPrintable(said.join(QLatin1Char(10))), 15000);
    std::lock_guard lock(saying);
    QVERIFY2(said.filter(QStringLiteral("7 条最早的 MQTT 消息")).size() == 1,
             qPrintable(said.join('\n')));
}

QTEST_GUILESS_MAIN(TestPublisher)
#include "tst_publisher.moc"
