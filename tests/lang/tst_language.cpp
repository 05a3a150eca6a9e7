// Which language a user gets: Chinese for a Chinese first preference and under the C locale,
// English for every other; --lang wins; the translation is built in and gives English texts.

#include "lang/language.h"

#include <QCoreApplication>
#include <QTest>

using namespace vx16t;

// Makes the enumeration known to Qt's meta-type system, so that it can be the type of a test data
// column and be read back with QFETCH.
Q_DECLARE_METATYPE(vx16t::Language)

class tst_Language : public QObject {
    Q_OBJECT
private slots:
    void languageOfPreferences_data();
    void languageOfPreferences();
    void argumentWins_data();
    void argumentWins();
    void cLocaleIsChinese();
    void unknownValueIsReported();
    void englishIsBuiltIn();
    void qtTextsFollowTheLanguage_data();
    void qtTextsFollowTheLanguage();
};

void tst_Language::languageOfPreferences_data()
{
    QTest::addColumn<QStringList>("preferences");
    QTest::addColumn<Language>("language");
    // An empty list, like the C and POSIX names below, expresses no preference and falls to
    // Chinese, the language the program's texts are written in.
    QTest::newRow("none") << QStringList{} << Language::Chinese;
    QTest::newRow("C") << QStringList{"C"} << Language::Chinese;
    QTest::newRow("POSIX") << QStringList{"POSIX"} << Language::Chinese;
    QTest::newRow("C.UTF-8") << QStringList{"C.UTF-8"} << Language::Chinese;
    QTest::newRow("zh-CN") << QStringList{"zh-CN", "zh-Hans-CN"} << Language::Chinese;
    // Names are accepted with an underscore as well as with a hyphen, and with any script or
    // region after the language.
    QTest::newRow("zh_TW") << QStringList{"zh_TW"} << Language::Chinese;
    QTest::newRow("zh-Hant-HK") << QStringList{"zh-Hant-HK"} << Language::Chinese;
    QTest::newRow("en-US") << QStringList{"en-US", "en"} << Language::English;
    QTest::newRow("de-DE") << QStringList{"de-DE"} << Language::English;
    // Only the first preference counts: Chinese in second place doesn't help, although Japanese
    // isn't available and English is used in its stead.
    QTest::newRow("ja-JP") << QStringList{"ja-JP", "zh-CN"} << Language::English;
    QTest::newRow("Chinese second") << QStringList{"en-GB", "zh-CN"} << Language::English;
}

void tst_Language::languageOfPreferences()
{
    QFETCH(QStringList, preferences);
    QFETCH(Language, language);
    QCOMPARE(LanguageOf(preferences), language);
}

void tst_Language::argumentWins_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Language>("language");
    // The first element stands for the program's name, as in argv.
    QTest::newRow("none") << QStringList{"p"} << Language::Chinese; // the tests run under C.UTF-8
    QTest::newRow("en") << QStringList{"p", "--lang", "en"} << Language::English;
    // An option with a value in front must not disturb the search for --lang, and the form with an
    // equals sign counts the same.
    QTest::newRow("=en") << QStringList{"p", "--port", "COM1", "--lang=en"} << Language::English;
    QTest::newRow("zh") << QStringList{"p", "--lang", "zh"} << Language::Chinese;
    QTest::newRow("last wins") << QStringList{"p", "--lang", "zh", "--lang", "en"}
                               << Language::English;
    // A lone -- ends the options, so the words after it are plain arguments and the locale
    // decides.
    QTest::newRow("after --") << QStringList{"p", "--", "--lang", "en"} << Language::Chinese;
}

void tst_Language::argumentWins()
{
    QFETCH(QStringList, arguments);
    QFETCH(Language, language);
    const LanguageChoice choice = ChooseLanguage(arguments);
    QCOMPARE(choice.language, language);
    // Set only for a value that can't be used, so it must be empty in each of these rows,
    // including the one without --lang.
    QVERIFY(!choice.unknownValue);
}

void tst_Language::cLocaleIsChinese()
{
    // The environment of the test is LC_ALL=C.UTF-8 (cmake/Testing.cmake).
    QCOMPARE(ChooseLanguage({"p"}).language, Language::Chinese);
}

void tst_Language::unknownValueIsReported()
{
    const LanguageChoice choice = ChooseLanguage({"p", "--lang", "fr"});
    // A value that isn't known doesn't stop the choice: the language falls back to that of the
    // environment.
    QCOMPARE(choice.language, Language::Chinese);
    QCOMPARE(choice.unknownValue, std::optional<QString>(QStringLiteral("fr")));
    // A missing value is an error as well, told apart from no error by an optional that holds an
    // empty string rather than holding nothing.
    QCOMPARE(ChooseLanguage({"p", "--lang"}).unknownValue, std::optional<QString>(QString()));

    // Sets the language and returns the complaint for the user, already in the language fallen
    // back to.
    QCOMPARE(SetUpLanguage({"p", "--lang", "fr"}),
             QStringLiteral("--lang fr: 应为 zh (中文) 或 en (English)。"));
    QCOMPARE(CurrentLanguage(), Language::Chinese);
}

void tst_Language::englishIsBuiltIn()
{
    // Looks the text up anew at each call, so that it shows the language in force at that moment.
    // The source texts are Chinese: without a translation the lookup returns the key itself.
    const auto text = [] {
        return QCoreApplication::translate("scan", "检测完成!");
    };
    QCOMPARE(text(), QStringLiteral("检测完成!"));
    QVERIFY(UseLanguage(Language::English));
    QCOMPARE(CurrentLanguage(), Language::English);
    QCOMPARE(text(), QStringLiteral("Scan finished!"));
    QCOMPARE(ProtocolText("读取"), QStringLiteral("Read"));
    QCOMPARE(ProtocolText("9600"), QStringLiteral("9600")); // a number stays as it is
    // Switching back has to take the English texts out of use again; it also leaves Chinese in
    // force for the tests that follow.
    QVERIFY(UseLanguage(Language::Chinese));
    QCOMPARE(text(), QStringLiteral("检测完成!"));
    QCOMPARE(ProtocolText("读取"), QStringLiteral("读取"));
}

void tst_Language::qtTextsFollowTheLanguage_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("lookIn");
    // Here the source texts are Qt's English ones, so it is the Chinese row that needs a
    // translation loaded, the reverse of the program's own texts.
    QTest::newRow("Chinese") << Language::Chinese << QString("取消") << QString("查找范围：");
    QTest::newRow("English") << Language::English << QString("Cancel") << QString("Look in:");
}

void tst_Language::qtTextsFollowTheLanguage()
{
    QFETCH(Language, language);
    QFETCH(QString, cancel);
    QFETCH(QString, lookIn);
    QVERIFY(UseLanguage(language));
    // The standard buttons' and the file dialog's texts, as Qt's widgets ask for them.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
    // The language is shared by the whole process, so it is put back for whatever runs next.
    UseLanguage(Language::Chinese);
}

QTEST_GUILESS_MAIN(tst_Language)
#include "tst_language.moc"
