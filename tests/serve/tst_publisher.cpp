// The broker's client while the broker is away: messages wait in a bounded queue, the oldest
// dropped when it is full, said once.

#include "mqttpublisher.h"

#include <QTcpServer>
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
    {
        QTcpServer taken; // a loopback port free a moment ago: nobody listens there
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        plan.port = taken.serverPort();
    }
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
    std::lock_guard lock(saying);
    QCOMPARE(said.filter(QStringLiteral("MQTT 队列已满 (5 条)")).size(), 1);
}

QTEST_GUILESS_MAIN(TestPublisher)
#include "tst_publisher.moc"
