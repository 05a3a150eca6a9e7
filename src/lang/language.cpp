#include "lang/language.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <string>

namespace vx16t {

namespace {

constexpr const char* kTranslation = ":/i18n/vx16t_en.qm";
// Qt's own texts (the standard dialogs' buttons and labels, the command-line parser's messages)
// are English at the source; Chinese comes from Qt's translations, installed with Qt. Simplified,
// as our own texts, whatever the Chinese locale.
constexpr const char* kQtChinese = "qtbase_zh_CN";

Language g_current = Language::Chinese;

std::optional<Language> languageNamed(const QString& name)
{
    if (name == QLatin1String("zh"))
        return Language::Chinese;
    if (name == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}

// The value of --lang, "--lang zh" or "--lang=zh"; the last one given wins, as in
// QCommandLineParser.
std::optional<QString> languageArgument(const QStringList& arguments)
{
    std::optional<QString> value;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--"))
            break;
        if (arg == QLatin1String("--lang"))
            value = i + 1 < arguments.size() ? arguments[++i] : QString();
        else if (arg.startsWith(QLatin1String("--lang=")))
            value = arg.mid(7);
    }
    return value;
}

} // namespace

Language LanguageOf(const QStringList& uiLanguages)
{
    if (uiLanguages.isEmpty())
        return Language::Chinese;
    const QString first = uiLanguages.front();
    if (first == QLatin1String("C") || first == QLatin1String("POSIX") ||
        first.startsWith(QLatin1String("C.")) || first.startsWith(QLatin1String("POSIX.")))
        return Language::Chinese;
    return QLocale(first).language() == QLocale::Chinese ? Language::Chinese : Language::English;
}

LanguageChoice ChooseLanguage(const QStringList& arguments)
{
    // Under the C/POSIX locale the preferred languages read "C".
    LanguageChoice choice{LanguageOf(QLocale::system().uiLanguages()), std::nullopt};
    if (const auto value = languageArgument(arguments)) {
        if (const auto named = languageNamed(*value))
            choice.language = *named;
        else
            choice.unknownValue = *value;
    }
    return choice;
}

bool UseLanguage(Language language)
{
    // One translator for the whole run and one for Qt's texts, replaced when the language
    // changes.
    static QTranslator* translator = nullptr;
    static QTranslator* qtTranslator = nullptr;
    for (QTranslator** installed : {&translator, &qtTranslator}) {
        if (*installed) {
            QCoreApplication::removeTranslator(*installed);
            delete *installed;
            *installed = nullptr;
        }
    }
    g_current = Language::Chinese;
    if (language == Language::Chinese) {
        // Without Qt's translations installed the standard dialogs stay English; our own texts
        // are Chinese anyway.
        auto* qt = new QTranslator;
        if (qt->load(QString::fromLatin1(kQtChinese),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt);
            qtTranslator = qt;
        } else {
            delete qt;
        }
        return true;
    }
    auto* loaded = new QTranslator;
    if (!loaded->load(QString::fromLatin1(kTranslation))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    g_current = language;
    return true;
}

QString SetUpLanguage(const QStringList& arguments)
{
    const LanguageChoice choice = ChooseLanguage(arguments);
    UseLanguage(choice.language);
    if (!choice.unknownValue)
        return {};
    return QCoreApplication::translate("language", "--lang %1: 应为 zh (中文) 或 en (English)。")
        .arg(*choice.unknownValue);
}

Language CurrentLanguage()
{
    return g_current;
}

QCommandLineOption LanguageOption()
{
    return {QStringLiteral("lang"),
            QCoreApplication::translate("language", "界面语言: zh (中文) 或 en (English)，"
                                                    "默认按系统语言。"),
            QStringLiteral("zh|en")};
}

QString ProtocolText(std::string_view text)
{
    const std::string source(text);
    return QCoreApplication::translate("protocol", source.c_str());
}

QString HelpText(const QCommandLineParser& parser)
{
    QString text = parser.helpText();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.isEmpty())
        return text;
    const QString& started = arguments.constFirst();
    if (const qsizetype at = text.indexOf(started); at >= 0)
        text.replace(at, started.size(), QFileInfo(started).completeBaseName());
    return text;
}

} // namespace vx16t
