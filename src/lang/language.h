#pragma once
// The language the programs speak. The texts are written in Chinese, the system's own; English is
// their translation, for every user whose language is not Chinese. One place decides, for the
// window, the command-line tool and the simulated module alike.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vx16t {

enum class Language : std::uint8_t { Chinese, English };

// The language for the user's preferred languages, most preferred first (as
// QLocale::uiLanguages() gives them): Chinese when the first is Chinese, or when there is none or
// it is the C/POSIX locale; English for any other.
Language LanguageOf(const QStringList& uiLanguages);

struct LanguageChoice {
    Language language = Language::Chinese;
    // The value of a --lang that names no language; the language is then the system's.
    std::optional<QString> unknownValue;
};

// The language of this run: "--lang zh|en" (or "--lang=zh") among the program's arguments wins;
// otherwise the system's (LanguageOf(QLocale::system().uiLanguages())).
LanguageChoice ChooseLanguage(const QStringList& arguments);

// Installs the translation of the language on the running application; Chinese, the source
// language, needs none of ours but takes Qt's Chinese for Qt's own texts (the standard dialogs)
// where Qt's translations are installed. False when the built-in translation cannot be loaded.
bool UseLanguage(Language language);

// The language of this run, chosen from the arguments and installed: the one call a program makes
// first thing after creating its application object. Gives back the message for an unknown --lang
// value, in the language installed (the system's), or an empty text.
QString SetUpLanguage(const QStringList& arguments);

// The language installed last by UseLanguage (Chinese before any call).
Language CurrentLanguage();

// The --lang option, for a program's parser to accept it and list it in its help.
QCommandLineOption LanguageOption();

// The parser's help, its usage line naming the program ("vx16t-cli") rather than the path it was
// started by, which on Windows is the whole path of the .exe.
QString HelpText(const QCommandLineParser& parser);

// A text of the protocol core (marked with VX16T_TRANSLATE_NOOP("protocol", ...)) in the
// running language.
QString ProtocolText(std::string_view text);

} // namespace vx16t
