// The words for a reply's fault: every fault has its own, in both languages, and its own key for a
// program to read; a line opens with a capital in English.

#include "lang/language.h"
#include "lang/replyfault.h"

#include <QCoreApplication>
#include <QSet>
#include <QTest>

using namespace vx16t;

namespace {

// Every fault but None, from the first to the last of the enumeration.
QList<ReplyFault> faults()
{
    QList<ReplyFault> all;
    // The cast visits each integer between the two ends, so the enumeration must have no gaps, and
    // a fault placed after InvalidCode stays untested until this bound moves.
    for (int f = int(ReplyFault::None) + 1; f <= int(ReplyFault::InvalidCode); ++f)
        all << static_cast<ReplyFault>(f);
    return all;
}

} // namespace

class tst_ReplyFault : public QObject {
    Q_OBJECT
private slots:
    void everyFaultHasItsOwnWordsAndKey_data();
    void everyFaultHasItsOwnWordsAndKey();
    void exceptionNamesItsCode();
    void lineOpensWithACapital();
};

void tst_ReplyFault::everyFaultHasItsOwnWordsAndKey_data()
{
    QTest::addColumn<Language>("language");
    QTest::newRow("Chinese") << Language::Chinese;
    QTest::newRow("English") << Language::English;
}

void tst_ReplyFault::everyFaultHasItsOwnWordsAndKey()
{
    QFETCH(Language, language);
    QVERIFY(UseLanguage(language));
    QSet<QString> texts;
    // Views compare by their characters, so two faults with equal letters collapse into one entry
    // and the size falls short below. The set outlives each call, so a key has to point at storage
    // that lasts.
    QSet<std::string_view> keys;
    for (const ReplyFault fault : faults()) {
        const QString text = ReplyFaultText(fault);
        QVERIFY2(!text.isEmpty(), qPrintable(QString::number(int(fault))));
        texts << text;
        keys << ReplyFaultKey(fault);
        QVERIFY(!ReplyFaultKey(fault).empty());
    }
    QCOMPARE(texts.size(), faults().size());
    QCOMPARE(keys.size(), faults().size());
    // None is not in faults(), so its empty text and key are checked apart.
    QVERIFY(ReplyFaultText(ReplyFault::None).isEmpty());
    QVERIFY(ReplyFaultKey(ReplyFault::None).empty());
    QVERIFY(UseLanguage(Language::Chinese));
}

void tst_ReplyFault::exceptionNamesItsCode()
{
    // A failed check returns before the closing switch back to Chinese, so each test picks its own
    // language first.
    QVERIFY(UseLanguage(Language::Chinese));
    QCOMPARE(ReplyFaultText(ReplyFault::Exception, 2), QStringLiteral("异常应答 02 非法数据地址"));
    // The code is passed here too, but only Exception puts it into words.
    QCOMPARE(ReplyFaultText(ReplyFault::BadCrc, 2), QStringLiteral("应答 CRC 校验错误"));
    QVERIFY(UseLanguage(Language::English));
    // 0x0b tells hexadecimal from decimal, which would give 11, and shows the padding and capital.
    // The description after the code is left open.
    QVERIFY(ReplyFaultText(ReplyFault::Exception, 0x0b)
                .startsWith(QStringLiteral("exception reply 0B ")));
    QVERIFY(UseLanguage(Language::Chinese));
}

void tst_ReplyFault::lineOpensWithACapital()
{
    QVERIFY(UseLanguage(Language::English));
    QCOMPARE(ReplyFaultText(ReplyFault::NoReply), QStringLiteral("no reply"));
    QCOMPARE(ReplyFaultLine(ReplyFault::NoReply), QStringLiteral("No reply"));
    QCOMPARE(ReplyFaultLine(ReplyFault::TooEarly), QStringLiteral("Reply came too early, dropped"));
    QVERIFY(UseLanguage(Language::Chinese));
    // Chinese has no capitals, so the line equals the plain text.
    QCOMPARE(ReplyFaultLine(ReplyFault::NoReply), QStringLiteral("无应答"));
}

QTEST_GUILESS_MAIN(tst_ReplyFault)
#include "tst_replyfault.moc"
