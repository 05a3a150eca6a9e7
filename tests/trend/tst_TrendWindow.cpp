// placeholder
#include <QTest>
class tst_TrendWindow : public QObject {
    Q_OBJECT
};
QTEST_MAIN(tst_TrendWindow)
#include "tst_TrendWindow.moc"
