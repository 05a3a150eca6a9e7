// Each program speaks the language its user has: English under an English (or any non-Chinese)
// locale, Chinese under a Chinese one and under the C locale, and --lang overrides both.

#include <QProcess>
#include <QTest>

// Runs the command line tool, the window program and the simulator as child processes under a
// chosen locale and looks for the right language in what they print. Each data row gives a
// program, its locale and arguments, the exit code and two pieces of text: one that must appear
// and one from the other language that must not. The test method turns the locale into environment
// variables for the child alone, so the rows can't affect each other. All rows use help texts or
// usage errors, which end the program quickly and need no device.
class tst_Programs : public QObject {
    Q_OBJECT
private slots:
    void language_data();
    void language();
};

void tst_Programs::language_data()
{
    QTest::addColumn<QString>("program");
    // Either a locale alone or a locale and a list of languages with a bar between them;
    // language() takes the two apart.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    // Text that must be absent, which catches output that mixes both languages or falls back for a
    // single message.
    QTest::addColumn<QString>("never");

    const QString cli = QStringLiteral(VX16T_CLI);
    const QString window = QStringLiteral(VX16T_WINDOW);
    const QString sim = QStringLiteral(VX16T_SIM);
    // A complete command without --port: it fails with exit code 1 before any device is opened,
    // and its message shows the language.
    const QStringList noPort{"read", "temps"};
    QTest::newRow("cli en_US") << cli << "en_US.UTF-8" << noPort << 1
                               << "--port is needed, like --port COM1"
                               << "请用";
    // German has no translation here and gets English, not the Chinese of the source texts.
    QTest::newRow("cli de_DE") << cli << "de_DE.UTF-8" << noPort << 1 << "--port is needed"
                               << "请用";
    QTest::newRow("cli zh_CN") << cli << "zh_CN.UTF-8" << noPort << 1
                               << "请用 --port 指定串口，如 --port COM1 或 --port /dev/ttyUSB0。"
                               << "needed";
    // LANGUAGE, the user's list of preferred languages, comes before the locale's own.
    QTest::newRow("cli LANGUAGE zh")
        << cli << "de_DE.UTF-8|zh_CN:en" << noPort << 1 << "请用 --port"
        << "needed";
    // The opposite of the row before: a Chinese locale gives way to English at the head of the
    // language list, even though Chinese stands second in it.
    QTest::newRow("cli LANGUAGE en")
        << cli << "zh_CN.UTF-8|en_GB:zh_CN" << noPort << 1 << "--port is needed"
        << "请用";
    QTest::newRow("cli C") << cli << "C.UTF-8" << noPort << 1 << "请用 --port 指定串口"
                           << "needed";
    // --lang is a general option and stands before the command.
    QTest::newRow("cli --lang en")
        << cli << "zh_CN.UTF-8" << (QStringList{"--lang", "en"} + noPort) << 1 << "--port is needed"
        << "请用";
    QTest::newRow("cli --lang=zh")
        << cli << "en_US.UTF-8" << (QStringList{"--lang=zh"} + noPort) << 1 << "请用 --port"
        << "needed";
    // With a value that isn't known the locale still decides, so the complaint itself comes in
    // English.
    QTest::newRow("cli --lang fr") << cli << "en_US.UTF-8" << QStringList{"--lang", "fr"} << 1
                                   << "--lang fr: takes zh (中文) or en (English)."
                                   << "应为";
    QTest::newRow("cli help en") << cli << "en_US.UTF-8" << QStringList{"--help"} << 0
                                 << "Exit codes: 0 success"
                                 << "退出码";
    QTest::newRow("cli help zh") << cli << "C.UTF-8" << QStringList{"--help"} << 0
                                 << "退出码: 0 成功"
                                 << "Exit codes";
    QTest::newRow("cli help lists --lang")
        << cli << "en_US.UTF-8" << QStringList{"--help"} << 0 << "--lang <zh|en>"
        << "界面语言";
    // Started by its whole path (as Windows starts every program), it names itself by its name.
    QTest::newRow("cli help names the program") << cli << "en_US.UTF-8" << QStringList{"--help"}
                                                << 0 << "Usage: vx16t-cli [options]" << cli;
    QTest::newRow("window help en") << window << "en_US.UTF-8" << QStringList{"--help"} << 0
                                    << "Use DEVICE as port n for this run"
                                    << "本次运行";
    QTest::newRow("window help zh")
        << window << "C.UTF-8" << QStringList{"--help"} << 0 << "本次运行以 DEVICE 作为端口 n"
        << "Use DEVICE";
    // The bad value is reported even though --help is given too, and the exit code is 2, where the
    // command line tool uses 1 for the same mistake.
    QTest::newRow("window --lang fr")
        << window << "C.UTF-8" << QStringList{"--lang", "fr", "--help"} << 2
        << "--lang fr: 应为 zh (中文) 或 en (English)。"
        << "takes";
    QTest::newRow("sim help en") << sim << "en_US.UTF-8" << QStringList{"--help"} << 0
                                 << "Misbehave: never reply."
                                 << "故障";
    // 3 isn't among the stop bits accepted, so the simulator ends with a usage error instead of
    // staying up to serve a line.
    QTest::newRow("sim error zh") << sim << "zh_CN.UTF-8" << QStringList{"--stop", "3"} << 2
                                  << "--stop 应为 1、1.5 或 2"
                                  << "takes";
    QTest::newRow("sim error --lang en")
        << sim << "zh_CN.UTF-8" << QStringList{"--lang", "en", "--stop", "3"} << 2
        << "--stop takes 1, 1.5 or 2"
        << "应为";
}

void tst_Programs::language()
{
    QFETCH(QString, program);
    QFETCH(QString, locale);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QFETCH(QString, never);

    // Starts from the environment of the test, so that the child keeps its search paths and other
    // settings, and then replaces only what decides the language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // "LOCALE" or "LOCALE|LANGUAGE".
    environment.insert(QStringLiteral("LC_ALL"), locale.section('|', 0, 0));
    // For de_DE.UTF-8|zh_CN:en the child gets LC_ALL=de_DE.UTF-8 and LANGUAGE=zh_CN:en. Without a
    // bar LANGUAGE is removed, since one inherited from the session of whoever runs the tests
    // would win over the locale under test.
    if (locale.contains('|'))
        environment.insert(QStringLiteral("LANGUAGE"), locale.section('|', 1));
    else
        environment.remove(QStringLiteral("LANGUAGE"));
    // In a build with AddressSanitizer a leak report at exit would change the exit code and add to
    // the output; other builds ignore the variable.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Also false when the program could not be started at all, so this one check covers a wrong
    // path as well as a program that hangs.
    QVERIFY(process.waitForFinished(30000));
    // Both streams are joined, so a row needn't say where its text appears, and the unwanted text
    // is looked for in both.
    const QString output =
        QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(output.contains(says), qPrintable(output));
    QVERIFY2(!output.contains(never), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_Programs)
#include "tst_programs.moc"
