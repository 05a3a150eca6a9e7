// The names the save dialogs suggest and the suffix a typed name gets, and the folder the next
// dialog starts in: HOME at first, then the one a file was last saved in while it exists.

#include "record/savedialog.h"
#include "record/savename.h"
#include "serial/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vx16t;
using namespace vx16t::record;

// The naming functions are checked from tables. The folder functions work on real settings and a
// real HOME, both moved into temporary folders before the first test and with the settings emptied
// before each one.
class TestSaveName : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void nameOfASave_data();
    void nameOfASave();
    void suffixOfAFilter_data();
    void suffixOfAFilter();
    void typedPath_data();
    void typedPath();
    void firstSaveStartsAtHome();
    void nextSaveStartsWhereTheLastWent();
    void vanishedFolderFallsBackToHome();
    void unreadableSettingsAreLeftAsTheyAre();

private:
    QTemporaryDir m_config; // XDG_CONFIG_HOME: the settings file of this test alone
    QTemporaryDir m_home;
};

// Must come before any settings object is made or the home folder is asked for, as both are found
// through these variables. Without it the test would clear the user's own settings.
void TestSaveName::initTestCase()
{
    QVERIFY(m_config.isValid() && m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    qputenv("HOME", m_home.path().toLocal8Bit());
}

// Runs before each test, so a folder remembered by one does not become the start of the next. The
// sync puts the empty state on disk at once, for the settings objects opened later.
void TestSaveName::init()
{
    QSettings settings = settings::OpenOwn();
    settings.clear();
    settings.sync();
}

void TestSaveName::nameOfASave_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("station"); // -1: none known
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("name");
    // One-digit parts show the padding: 2 January, 03:04:05 must become 20260102-030405.
    const QDateTime morning(QDate(2026, 1, 2), QTime(3, 4, 5));
    const QDateTime evening(QDate(2026, 12, 31), QTime(23, 59, 59));
    QTest::newRow("trend picture") << "trend" << 5 << morning << "png"
                                   << "vx16t-trend-st5-20260102-030405.png";
    QTest::newRow("station 247, late") << "report" << 247 << evening << "pdf"
                                       << "vx16t-report-st247-20261231-235959.pdf";
    // Station 0 is a known station and keeps its st0; only an unknown one loses that part of the
    // name.
    QTest::newRow("broadcast station 0") << "monitor" << 0 << morning << "txt"
                                         << "vx16t-monitor-st0-20260102-030405.txt";
    QTest::newRow("station unknown") << "monitor" << -1 << morning << "txt"
                                     << "vx16t-monitor-20260102-030405.txt";
}

void TestSaveName::nameOfASave()
{
    QFETCH(QString, kind);
    QFETCH(int, station);
    QFETCH(QDateTime, time);
    QFETCH(QString, suffix);
    QFETCH(QString, name);
    // A table column cannot leave a value out simply, so -1 stands for no station and becomes an
    // empty optional here.
    const std::optional<int> known = station >= 0 ? std::optional(station) : std::nullopt;
    const QString made = SaveName(kind, known, time, suffix);
    QCOMPARE(made, name);
    for (const QChar c : made) // survives every file system, archive and mail
        QVERIFY2(c.unicode() < 128 && c != QLatin1Char(' '), qPrintable(made));
}

void TestSaveName::suffixOfAFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("one") << "PNG 图片 (*.png)"
                         << "png";
    // Of several patterns the first gives the suffix: *.html *.htm yields html.
    QTest::newRow("the first of two") << "HTML 文件 (*.html *.htm)"
                                      << "html";
    QTest::newRow("English") << "CSV files (*.csv)"
                             << "csv";
    // A bare * names no suffix, so the result is empty and a typed name is later left as it is.
    QTest::newRow("any file") << "所有文件 (*)"
                              << "";
    QTest::newRow("no filter") << ""
                               << "";
}

void TestSaveName::suffixOfAFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QCOMPARE(FilterSuffix(filter), suffix);
}

void TestSaveName::typedPath_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("path");
    const QString csv = QStringLiteral("CSV 文件 (*.csv)");
    QTest::newRow("no suffix") << "/data/run" << csv << "/data/run.csv";
    QTest::newRow("suffix of the filter") << "/data/run.csv" << csv << "/data/run.csv";
    // A suffix that differs just in case counts as present; run.CSV does not become run.CSV.csv.
    QTest::newRow("suffix in capitals") << "/data/run.CSV" << csv << "/data/run.CSV";
    // A suffix the user typed wins over the filter's.
    QTest::newRow("another suffix kept") << "/data/run.txt" << csv << "/data/run.txt";
    // The dot is looked for in the file name alone; the one in v1.2 must not pass for a suffix.
    QTest::newRow("dot in the folder only") << "/data/v1.2/run" << csv << "/data/v1.2/run.csv";
    QTest::newRow("Chinese name") << "/data/炉温" << csv << "/data/炉温.csv";
    QTest::newRow("filter without suffix") << "/data/run"
                                           << "所有文件 (*)"
                                           << "/data/run";
    // An empty path means no file was chosen. Adding the suffix would turn it into a file called
    // ".csv".
    QTest::newRow("declined") << "" << csv << "";
}

void TestSaveName::typedPath()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, path);
    QCOMPARE(WithFilterSuffix(typed, filter), path);
}

void TestSaveName::firstSaveStartsAtHome()
{
    // init() has emptied the settings, so no folder is remembered yet.
    QCOMPARE(LastSaveFolder(), QDir::homePath());
    // The request gives title, kind, station and filters; the suffix of the suggestion comes from
    // the first filter.
    const QString suggested =
        SuggestedSavePath({"保存数据", "trend", 3, {"CSV 文件 (*.csv)", "所有文件 (*)"}});
    QCOMPARE(QFileInfo(suggested).absolutePath(), QDir::homePath());
    // The rest of the name holds the current time, so just its start and its suffix can be
    // compared.
    QVERIFY2(QFileInfo(suggested).fileName().startsWith("vx16t-trend-st3-"), qPrintable(suggested));
    QVERIFY2(suggested.endsWith(".csv"), qPrintable(suggested));
}

void TestSaveName::nextSaveStartsWhereTheLastWent()
{
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    // Takes the path of the saved file and remembers its folder. The file itself is not created
    // here, so it need not exist.
    RememberSaveFolder(elsewhere.filePath("run.csv"));
    QCOMPARE(LastSaveFolder(), elsewhere.path());
    const QString suggested = SuggestedSavePath({"保存图片", "trend", 1, {"PNG 图片 (*.png)"}});
    QCOMPARE(QFileInfo(suggested).absolutePath(), elsewhere.path());
    QVERIFY2(suggested.endsWith(".png"), qPrintable(suggested));
}

void TestSaveName::vanishedFolderFallsBackToHome()
{
    QString gone;
    {
        // Leaving this block deletes the folder after it was remembered, which leaves the settings
        // pointing at a place that is gone.
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        gone = elsewhere.path();
        RememberSaveFolder(elsewhere.filePath("run.csv"));
    }
    QVERIFY(!QFileInfo::exists(gone));
    QCOMPARE(LastSaveFolder(), QDir::homePath());
}

void TestSaveName::unreadableSettingsAreLeftAsTheyAre()
{
    // A settings file the tool cannot read is not overwritten with the one key remembered here.
    const QString file = settings::OpenOwn().fileName();
    // With the settings empty, their folder may not have been made yet.
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    // The bytes hold a NUL, so the length is passed along: a QByteArray made from the pointer
    // alone would end there. The 1 taken off is the literal's own terminator.
    static constexpr char kBroken[] = "[Config\nComPort=\xff\xfe\x00 broken";
    const QByteArray broken(kBroken, sizeof kBroken - 1); // the NUL inside included
    {
        // The block closes the file, so all the bytes are on disk before the settings are opened
        // again.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(broken);
    }
    // The test means something only if QSettings reports an error for these bytes; where it
    // accepts them, there is nothing to protect.
    if (settings::OpenOwn().status() == QSettings::NoError)
        QSKIP("QSettings reads this file without complaint here");
    RememberSaveFolder(m_home.filePath("run.csv"));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // Byte for byte the same: remembering a folder gives way to keeping a file that could not be
    // read.
    QCOMPARE(in.readAll(), broken);
}

QTEST_GUILESS_MAIN(TestSaveName)
#include "tst_savename.moc"
