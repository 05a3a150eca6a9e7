// The English translation is complete: every text of the sources is in translations/vx16t_en.ts
// (lupdate reads the sources afresh), and every text there has a finished English translation
// with the same placeholders.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

QList<Message> readTs(const QString& path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == QLatin1String("message")) {
            message = {context, {}, {}, true};
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == QLatin1String("translation")) {
            const QStringView type = xml.attributes().value(QLatin1String("type"));
            message.finished = type.isEmpty();
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            messages << message;
        }
    }
    if (xml.hasError())
        qWarning() << path << xml.errorString();
    return messages;
}

QString key(const Message& m)
{
    return m.context + QLatin1Char('|') + m.source;
}

QStringList placeholders(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    QStringList found;
    for (const auto& match : marker.globalMatch(text))
        found << match.captured();
    found.sort();
    return found;
}

} // namespace

class tst_Translations : public QObject {
    Q_OBJECT
private slots:
    void everyTextHasItsEnglish();
    void everySourceTextIsInTheTranslation();
};

void tst_Translations::everyTextHasItsEnglish()
{
    const QList<Message> messages = readTs(QStringLiteral(VX16T_TS_FILE));
    QVERIFY2(!messages.isEmpty(), VX16T_TS_FILE);
    QStringList missing;
    for (const Message& m : messages) {
        if (!m.finished || m.translation.trimmed().isEmpty())
            missing << key(m);
        else if (placeholders(m.source) != placeholders(m.translation))
            missing << key(m) + QStringLiteral(" (placeholders differ: ") + m.translation + ')';
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("without English: ") + missing.join('\n')));
}

void tst_Translations::everySourceTextIsInTheTranslation()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString fresh = scratch.filePath(QStringLiteral("fresh_en.ts"));
    QStringList arguments = QStringLiteral(VX16T_LUPDATE_OPTIONS).split(' ', Qt::SkipEmptyParts);
    arguments << QStringLiteral("-silent") << QStringLiteral(VX16T_SOURCE_DIR)
              << QStringLiteral("-ts") << fresh;
    QProcess lupdate;
    lupdate.start(QStringLiteral(VX16T_LUPDATE), arguments);
    QVERIFY(lupdate.waitForFinished(120000));
    QCOMPARE(lupdate.exitCode(), 0);

    QSet<QString> known;
    for (const Message& m : readTs(QStringLiteral(VX16T_TS_FILE)))
        known << key(m);
    const QList<Message> sources = readTs(fresh);
    QVERIFY(!sources.isEmpty());
    QStringList missing;
    for (const Message& m : sources) {
        if (!known.contains(key(m)))
            missing << key(m);
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("not in the translation (ninja update_translations, then "
                                       "translate): ") +
                        missing.join('\n')));
}

QTEST_GUILESS_MAIN(tst_Translations)
#include "tst_translations.moc"
