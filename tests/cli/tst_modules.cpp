// vx16t-cli's modules, the PDF writer and the network lines: the program finds them beside itself
// or in the package's library folder, works through them, and says plainly when one is missing or
// broken, before anything is sent; the other commands never need them.

#include "cliprocess.h"
#include "sim/SimulatedModule.h"
#include "simprogram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace vx16t;

namespace {

// How the modules sit next to a copy of the program.
enum class Layout { None, Beside, Package, Broken };

} // namespace

// Lets Layout be used as a column type of the data tables. The macro specialises a Qt template and
// so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Layout)

class TestModules : public QObject {
    Q_OBJECT

private slots:
    void init();
    // Runs after each data row, also after one that failed, so the next row begins without the old
    // simulator and folder.
    void cleanup();
    void pdfThroughTheModule_data();
    void pdfThroughTheModule();
    void noModuleNoPdf_data();
    void noModuleNoPdf();
    void otherOutputsNeedNoModule_data();
    void otherOutputsNeedNoModule();
    void networkLine_data();
    void networkLine();

private:
    // A copy of the program in a folder of its own, with the modules laid out as asked.
    QString program(Layout layout);
    CliResult run(const QString& program, const QStringList& arguments);

    // Held by pointer so that each data row gets a new, empty folder. QFile::copy does not
    // overwrite, and a program left from the row before would make the next copy fail.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_link;
    std::unique_ptr<SimulatedModule> m_sim;
};

void TestModules::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Keeps the settings of the user running the tests out of the results, as the started programs
    // inherit the variable.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
    m_link = m_dir->filePath("module");
    m_sim = std::make_unique<SimulatedModule>(1);
    QString error;
    QVERIFY2(m_sim->start(&error), qPrintable(error));
    QVERIFY2(m_sim->link(m_link, &error), qPrintable(error));
    // A channel the certificate can pass: near the reference and steady.
    m_sim->setRawTemperature(1, 2);
    // Without noise the samples do not scatter, which the certificate needs to find the channel
    // steady.
    m_sim->setNoise(1, 0);
}

void TestModules::cleanup()
{
    // The simulator goes first, because the link to its port lies in the folder that is removed
    // next.
    m_sim.reset();
    m_dir.reset();
}

// Returns the path of the copied program, or an empty string when a folder or file could not be
// made; callers check for that before they run it.
QString TestModules::program(Layout layout)
{
    // The folder for programs is rebuilt below the temporary one, and the module folder further
    // down likewise, so the two keep the positions relative to each other that the build has set.
    const QString bin = m_dir->filePath(QStringLiteral(VX16T_BINDIR));
    const QString copy = bin + QStringLiteral("/vx16t-cli");
    if (!QDir().mkpath(bin) || !QFile::copy(QStringLiteral(VX16T_CLI_PROGRAM), copy))
        return {};
    QString moduleDir;
    switch (layout) {
    // Returns before any module is copied, so the program stands alone in its folder.
    case Layout::None:
        return copy;
    case Layout::Beside:
    // Broken uses the same place as Beside and differs only in what the files contain.
    case Layout::Broken:
        moduleDir = bin;
        break;
    case Layout::Package:
        moduleDir = m_dir->filePath(QStringLiteral(VX16T_MODULE_DIR));
        break;
    }
    if (!QDir().mkpath(moduleDir))
        return {};
    // Both modules are treated alike and keep their file names, since the tests expect the program
    // to name those files when they cannot be used.
    for (const char* built : {VX16T_PDF_MODULE, VX16T_NETWORK_MODULE}) {
        const QString module =
            moduleDir + QLatin1Char('/') + QFileInfo(QString::fromUtf8(built)).fileName();
        // A file with the right name that is not a library, so the program finds it but fails to
        // load it. This is what separates the two messages the tests expect.
        if (layout == Layout::Broken) {
            QFile garbage(module);
            if (!garbage.open(QIODevice::WriteOnly) || garbage.write("not a library\n") <= 0)
                return {};
        } else if (!QFile::copy(QString::fromUtf8(built), module)) {
            return {};
        }
    }
    return copy;
}

// Runs the given copy, not the built program, on the simulated module's link at station 1.
CliResult TestModules::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    return RunProgram(process, program, QStringList{"--port", m_link, "--station", "1"} + arguments,
                      60000);
}

void TestModules::pdfThroughTheModule_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::newRow("beside the program") << Layout::Beside;
    QTest::newRow("in the package's folder") << Layout::Package;
}

void TestModules::pdfThroughTheModule()
{
    QFETCH(Layout, layout);
    const QString cli = program(layout);
    QVERIFY(!cli.isEmpty());
    const QString path = m_dir->filePath("r.pdf");
    const CliResult r = run(cli, {"report", "--output", path});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Every PDF file begins with these characters, so an HTML or empty file under the same name
    // would not pass.
    QVERIFY(written.readAll().startsWith("%PDF"));
}

void TestModules::noModuleNoPdf_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("told");
    // Both argument lists end with --output, and the test appends the path, which is known only
    // once the row's folder exists.
    const QStringList report{"report", "--format", "pdf", "--output"};
    // One sample and no interval keep the calibration short in case it does start.
    const QStringList certificate{"calibrate", "--reference", "0", "--channels", "1", "--samples",
                                  "1",         "--interval",  "0", "--output"};
    QTest::newRow("report, no module") << Layout::None << report << "没有找到 PDF 模块";
    QTest::newRow("report, broken module") << Layout::Broken << report << "无法载入";
    QTest::newRow("certificate, no module") << Layout::None << certificate << "没有找到 PDF 模块";
    QTest::newRow("certificate, broken module") << Layout::Broken << certificate << "无法载入";
}

void TestModules::noModuleNoPdf()
{
    QFETCH(Layout, layout);
    QFETCH(QStringList, arguments);
    QFETCH(QString, told);
    const QString cli = program(layout);
    QVERIFY(!cli.isEmpty());
    const QString path = m_dir->filePath("r.pdf");
    // QFETCH makes a local copy of the arguments, so appending the path here does not alter the
    // data row.
    const CliResult r = run(cli, arguments << path);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(told), qPrintable(r.err));
    // The module's place is named, so that the technician knows what to put back.
    QVERIFY2(r.err.contains(QFileInfo(QStringLiteral(VX16T_PDF_MODULE)).fileName()),
             qPrintable(r.err));
    // Found out before anything is sent, and nothing is left behind.
    QCOMPARE(m_sim->receivedFrames().size(), 0);
    // The report was refused, so there must be no empty or half-written file under the name the
    // user asked for.
    QVERIFY(!QFile::exists(path));
}

void TestModules::otherOutputsNeedNoModule_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::newRow("html report") << QStringList{"report", "--output"} << "r.html";
    // The name ends in .pdf on purpose: the format given as an option decides, so the PDF module
    // must not be asked for.
    QTest::newRow("json report") << QStringList{"report", "--format", "json", "--output"}
                                 << "r.pdf";
    QTest::newRow("html certificate")
        << QStringList{"calibrate", "--reference", "0",          "--channels", "1",
                       "--samples", "1",           "--interval", "0",          "--output"}
        << "c.html";
    // An empty file name marks a command that writes no file, and the test then checks the exit
    // code only.
    QTest::newRow("read") << QStringList{"read", "id"} << QString();
}

void TestModules::otherOutputsNeedNoModule()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    const QString cli = program(Layout::None);
    QVERIFY(!cli.isEmpty());
    if (!file.isEmpty())
        arguments << m_dir->filePath(file);
    const CliResult r = run(cli, arguments);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The file must have content; a missing file has size 0 here and fails as well.
    if (!file.isEmpty())
        QVERIFY(QFileInfo(m_dir->filePath(file)).size() > 0);
}

void TestModules::networkLine_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QString>("told"); // empty: the line opens
    QTest::newRow("beside the program") << Layout::Beside << QString();
    QTest::newRow("in the package's folder") << Layout::Package << QString();
    QTest::newRow("no module") << Layout::None << "没有找到 网络模块";
    QTest::newRow("broken module") << Layout::Broken << "无法载入";
}

void TestModules::networkLine()
{
    QFETCH(Layout, layout);
    QFETCH(QString, told);
    const QString cli = program(layout);
    QVERIFY(!cli.isEmpty());
    // The gateway is a simulator program of its own, as run() would pass the link of the module
    // made in init instead of a network address.
    test::SimProgram gateway;
    QVERIFY(gateway.start(QStringLiteral(VX16T_SIM_PROGRAM)));
    QProcess process;
    const CliResult r =
        RunProgram(process, cli, {"--port", gateway.modbusTcp(), "read", "id"}, 60000);
    // An empty text marks the layouts in which the network module loads: the read must succeed and
    // print something, and the checks of the error message do not apply.
    if (told.isEmpty()) {
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(!r.out.isEmpty(), qPrintable(r.err));
        return;
    }
    QCOMPARE(r.exitCode, 1);
    // Nothing may appear on standard output, where a script could take it for a value read from
    // the module.
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(told), qPrintable(r.err));
    // The message has to name the network module's file, so it cannot be mistaken for the one
    // about the PDF module.
    QVERIFY2(r.err.contains(QFileInfo(QStringLiteral(VX16T_NETWORK_MODULE)).fileName()),
             qPrintable(r.err));
    // The fix is the program's own files, not the gateway's address.
    QVERIFY2(r.err.contains("请重新安装 vx16t"), qPrintable(r.err));
    // Advice about the gateway's address would mislead here, since the line could not be opened
    // for want of a usable module.
    QVERIFY2(!r.err.contains("网关的地址"), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestModules)
#include "tst_modules.moc"
