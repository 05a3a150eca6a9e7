// The English translation is complete: every Chinese text of the sources is marked for
// translation, every marked text is in translations/vx16t_en.ts (lupdate reads the sources
// afresh), and every text there has a finished English translation with the same placeholders.

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

// Reads the file as a stream in one pass. A file that cannot be opened gives an empty list, and a
// parse error only warns and returns what came before it, so callers must check for an empty list
// themselves.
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
            // A context's name comes ahead of its messages, so it holds for each of them until the
            // next name.
            context = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == QLatin1String("message")) {
            // Starts afresh, so that nothing of the previous message carries over.
            message = {context, {}, {}, true};
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == QLatin1String("translation")) {
            const QStringView type = xml.attributes().value(QLatin1String("type"));
            // A finished translation has no type attribute; any type, such as unfinished or
            // vanished, counts as not finished. The attribute is read before the text because
            // readElementText moves the reader on to the end tag.
            message.finished = type.isEmpty();
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            messages << message;
        }
    }
    if (xml.hasError())
        qWarning() << path << xml.errorString();
    return messages;
}

// The same source in two contexts gives two keys, since each context is translated separately.
QString key(const Message& m)
{
    return m.context + QLatin1Char('|') + m.source;
}

// Sorted, so a translation may reorder its markers: "%1 / %2" and "%2 / %1" both give %1, %2.
// Repeats are kept, so using %1 twice differs from using it once.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    QStringList found;
    for (const auto& match : marker.globalMatch(text))
        found << match.captured();
    found.sort();
    return found;
}

// The ranges take in Chinese punctuation and full-width forms as well as the characters, so a
// literal holding only "。" (U+3002) counts too.
bool isChinese(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

struct Literal {
    qsizetype start; // of the opening quote, in the text without comments
    qsizetype end;   // past the closing quote
    QString content;
};

// The source without its comments, and its string literals.
QString withoutComments(const QString& source, QList<Literal>& literals)
{
    QString code;
    code.reserve(source.size());
    // Each branch leaves i on the last character it used up, and the loop's own step moves past
    // it. String literals are consumed whole, so slashes inside one never begin a comment.
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        const QChar next = i + 1 < source.size() ? source[i + 1] : QChar();
        if (c == '/' && next == '/') {
            while (i < source.size() && source[i] != '\n')
                ++i;
            code += '\n';
        } else if (c == '/' && next == '*') {
            i += 2;
            while (i + 1 < source.size() && !(source[i] == '*' && source[i + 1] == '/'))
                ++i;
            ++i;
            // A space stands in for the comment, so the words on either side do not join.
            code += ' ';
        } else if (c == '"' || c == '\'') {
            // Positions count in the code built so far, not in the source: for tr("ab") start is 3
            // and end is 7.
            Literal literal{code.size(), 0, {}};
            code += c;
            for (++i; i < source.size() && source[i] != c; ++i) {
                // A backslash is copied together with the character after it, so an escaped quote
                // does not end the literal. The content keeps its escapes as written.
                if (source[i] == '\\' && i + 1 < source.size()) {
                    code += source[i];
                    literal.content += source[i++];
                }
                code += source[i];
                literal.content += source[i];
            }
            code += c;
            literal.end = code.size();
            // Character literals are walked through as well, so that '"' does not open a string,
            // but they are not listed.
            if (c == '"')
                literals << literal;
        } else {
            code += c;
        }
    }
    return code;
}

// Whether the literal run ending with literals[k] is the text of a translation call or mark:
// tr("..."), translate("context", "..."), QT_TRANSLATE_NOOP("context", "...") and the protocol
// core's VX16T_TRANSLATE_NOOP("context", "...").
bool isMarked(const QString& code, const QList<Literal>& literals, qsizetype k)
{
    // The first literal of the run ("..." "..." are one text).
    while (
        k > 0 &&
        code.mid(literals[k - 1].end, literals[k].start - literals[k - 1].end).trimmed().isEmpty())
        --k;
    qsizetype at = literals[k].start;
    const auto skipBack = [&] {
        while (at > 0 && code[at - 1].isSpace())
            --at;
    };
    // Gives the name that ends at the current position and leaves the position at its start; the
    // name is empty if something else stands there.
    const auto identifierBefore = [&] {
        skipBack();
        const qsizetype stop = at;
        while (at > 0 && (code[at - 1].isLetterOrNumber() || code[at - 1] == '_'))
            --at;
        return code.mid(at, stop - at);
    };
    skipBack();
    // For translate("Ctx", "文") the walk goes from the text over the comma to "Ctx", then over the
    // bracket to the call's name. A second argument of tr() also comes this way and is refused, as
    // tr is not among the names.
    if (at > 0 && code[at - 1] == ',') { // the context comes first
        --at;
        skipBack();
        // The context must be a literal that ends right at the comma; a variable there makes the
        // text unmarked.
        if (k == 0 || literals[k - 1].end != at)
            return false;
        at = literals[k - 1].start;
        skipBack();
        if (at == 0 || code[at - 1] != '(')
            return false;
        --at;
        const QString call = identifierBefore();
        return call == QLatin1String("translate") || call == QLatin1String("QT_TRANSLATE_NOOP") ||
               call == QLatin1String("VX16T_TRANSLATE_NOOP");
    }
    if (at == 0 || code[at - 1] != '(')
        return false;
    --at;
    // The name stops at a colon, dot or arrow, so Window::tr( counts, while str( reads as str and
    // does not.
    return identifierBefore() == QLatin1String("tr");
}

} // namespace

class tst_Translations : public QObject {
    Q_OBJECT
private slots:
    void everyChineseTextIsMarked();
    void everyTextHasItsEnglish();
    void everySourceTextIsInTheTranslation();
};

void tst_Translations::everyChineseTextIsMarked()
{
    // Names that are no text for the user: the font family the window asks for.
    const QStringList notTexts{QStringLiteral("宋体")};
    // Gathered over all files, so one run shows every text still to be marked.
    QStringList unmarked;
    QDirIterator files(QStringLiteral(VX16T_SOURCE_DIR),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<Literal> literals;
        const QString code = withoutComments(QString::fromUtf8(file.readAll()), literals);
        // Each literal of a run is tested by itself; isMarked goes back to the run's first one, so
        // a later piece is judged by the same call.
        for (qsizetype k = 0; k < literals.size(); ++k) {
            const QString& text = literals[k].content;
            if (std::any_of(text.begin(), text.end(), isChinese) && !notTexts.contains(text) &&
                !isMarked(code, literals, k))
                unmarked << file.fileName() + QStringLiteral(": ") + text;
        }
    }
    QVERIFY2(unmarked.isEmpty(),
             qPrintable(QStringLiteral("Chinese texts outside tr(), translate() or "
                                       "QT_TRANSLATE_NOOP/VX16T_TRANSLATE_NOOP:\n") +
                        unmarked.join('\n')));
}

void tst_Translations::everyTextHasItsEnglish()
{
    const QList<Message> messages = readTs(QStringLiteral(VX16T_TS_FILE));
    // Without this, a file that could not be read would pass, having no message to fail on.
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
    // The fresh file goes into a folder that is deleted with this object, so the test does not
    // write to the real translation.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString fresh = scratch.filePath(QStringLiteral("fresh_en.ts"));
    // Split at spaces into separate arguments; empty parts are dropped, so that doubled spaces do
    // not pass an empty argument to lupdate.
    QStringList arguments = QStringLiteral(VX16T_LUPDATE_OPTIONS).split(' ', Qt::SkipEmptyParts);
    arguments << QStringLiteral("-silent") << QStringLiteral(VX16T_SOURCE_DIR)
              << QStringLiteral("-ts") << fresh;
    QProcess lupdate;
    lupdate.start(QStringLiteral(VX16T_LUPDATE), arguments);
    // Also false if the program could not be started; the limit is two minutes.
    QVERIFY(lupdate.waitForFinished(120000));
    QCOMPARE(lupdate.exitCode(), 0);

    QSet<QString> known;
    for (const Message& m : readTs(QStringLiteral(VX16T_TS_FILE)))
        known << key(m);
    const QList<Message> sources = readTs(fresh);
    // An empty result would make the comparison below pass without comparing anything.
    QVERIFY(!sources.isEmpty());
    QStringList missing;
    for (const Message& m : sources) {
        // Checked one way only: a text that has left the sources but is still in the translation
        // is no failure here.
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
