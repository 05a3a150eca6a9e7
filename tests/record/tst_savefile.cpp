// The one save path and the row file: what each kind of target gets (written, refused, and what
// it is afterwards), and a full file system that never leaves a torn row.

#include "record/rowfile.h"
#include "record/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using vx16t::record::FileEnd;
using vx16t::record::RowFile;
using vx16t::record::SaveFile;
using vx16t::record::SaveRefusal;

namespace {

// What stands at a path, as the targets table expects it after a save. Character and block devices
// count as one kind.
enum class Kind { Regular, Missing, Directory, Device, Fifo, Socket };

// What the target is on disk now, without following a link at the end.
Kind kindOf(const QString& path)
{
    struct stat info {};
    // A failed stat reads as Missing whatever the cause, which covers a path whose folder does not
    // exist.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::Missing;
    if (S_ISREG(info.st_mode))
        return Kind::Regular;
    if (S_ISDIR(info.st_mode))
        return Kind::Directory;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return Kind::Device;
    if (S_ISFIFO(info.st_mode))
        return Kind::Fifo;
    // Whatever passed none of the tests above counts as a socket, the last kind makeTarget can
    // produce.
    return Kind::Socket;
}

// Makes the target of one row in `dir`; the path to save to, or empty (with a skip reason) where
// this system or user cannot make it.
QString makeTarget(const QTemporaryDir& dir, const QString& target, QString& skip)
{
    // The table row has a temporary folder to itself, so this fixed name cannot clash with another
    // row's target.
    const QString path = dir.filePath(QStringLiteral("target"));
    const QByteArray name = QFile::encodeName(path);
    if (target == "regular file") {
        QFile file(path);
        // An empty path with no skip reason is a failure of the set-up: targets() then fails
        // instead of skipping.
        if (!file.open(QIODevice::WriteOnly) || file.write("old\n") != 4)
            return {};
        file.close();
        ::chmod(name.constData(), 0640);
        return path;
    }
    // The path is handed back without creating anything; the save has to make the file.
    if (target == "name not taken")
        return path;
    if (target == "missing folder")
        return dir.filePath(QStringLiteral("no/such/folder/target"));
    if (target == "folder")
        return QDir().mkdir(path) ? path : QString();
    if (target == "device node") {
        // Making a device node is a privileged call on Linux, so an ordinary user skips these
        // rows.
        if (::geteuid() != 0) {
            skip = QStringLiteral("a device node needs root");
            return {};
        }
        // The machine's null device, c 1 3, as a private node.
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            // Root can be refused too, for instance inside a container, so this is also a skip and
            // not a failure.
            skip = QStringLiteral("mknod: ") + QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
        return path;
    }
    // Nobody reads this fifo, so a save that simply opened it for writing would block the test.
    if (target == "fifo")
        return ::mkfifo(name.constData(), 0600) == 0 ? path : QString();
    if (target == "socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zeroed first, so the name copied in below ends with a NUL.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A socket address has a small fixed space for its path. A name that fills it leaves no
        // room for the closing NUL, so a long temporary path skips the row.
        if (fd < 0 || std::size_t(name.size()) >= sizeof address.sun_path) {
            skip = QStringLiteral("no socket here");
            return {};
        }
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        // Binding is what creates the socket's entry in the folder.
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd); // the socket's name stays
        return bound ? path : QString();
    }
    // A target name the table has but this function does not know ends here and fails the test.
    return {};
}

// A file boundary that takes `room` bytes in all and then reports a full disk, as a file system
// does: the write that meets the end takes what fits.
class FullDiskEnd final : public FileEnd {
public:
    // Keeps a reference to the caller's bytes, which must outlive this object; the test reads them
    // to see what reached the disk. `room` is the size the file may reach, not what is still free.
    explicit FullDiskEnd(QByteArray& file, qint64 room) : m_file(file), m_room(room) {}
    qint64 position() override { return m_file.size(); }
    qint64 write(const char* data, qint64 size, int& error) override
    {
        // With room for 192 bytes and 185 in the file, a 37-byte row has 7 bytes taken and sets
        // ENOSPC. When everything fits, `error` is left alone.
        const qint64 taken = std::min(size, m_room - m_file.size());
        m_file.append(data, taken);
        if (taken < size)
            error = ENOSPC;
        return taken;
    }
    // Lets RowFile remove the part of a row that got in before the disk was full.
    bool cutBack(qint64 size) override
    {
        m_file.truncate(size);
        return true;
    }

private:
    QByteArray& m_file;
    qint64 m_room;
};

// The number is padded to three digits, so the rows have the same length, 37 bytes, and file sizes
// can be worked out by multiplying. The text repeats after 1000 rows: row(1007) equals row(7).
QByteArray row(int n)
{
    return QStringLiteral("2026-12-31T12:37:24.%1+00,23.4,23.5\n")
        .arg(n % 1000, 3, 10, QLatin1Char('0'))
        .toUtf8();
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestSaveFile : public QObject {
    Q_OBJECT
private slots:
    void targets_data();
    void targets();
    void aRegularFileIsReplacedKeepingItsMode();
    void aLinkKeepsPointingWhereItDid();
    void aFailedWriteLeavesTheOldFile();
    void aFullDiskCutsBackToTheLastWholeRow();
    void aFullFileSystemKeepsEveryLineWhole();
};

void TestSaveFile::targets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("throughLink");
    // Both ways of saving must accept and refuse the same targets, so each target is tried with
    // both.
    QTest::addColumn<bool>("rows"); // the recording's row file, else a whole save
    QTest::addColumn<bool>("written");
    QTest::addColumn<Kind>("after");
    struct Case {
        const char* target;
        bool written;
        Kind after;
    };
    const Case cases[] = {
        {"regular file", true, Kind::Regular},    {"name not taken", true, Kind::Regular},
        {"missing folder", false, Kind::Missing}, {"folder", false, Kind::Directory},
        {"device node", false, Kind::Device},     {"fifo", false, Kind::Fifo},
        {"socket", false, Kind::Socket},
    };
    // Seven targets, directly and behind a link, as rows and as a whole save: 28 rows.
    for (const Case& c : cases)
        for (const bool link : {false, true})
            for (const bool rows : {false, true})
                QTest::addRow("%s%s, %s", c.target, link ? " behind a link" : "",
                              rows ? "rows" : "whole")
                    << QString::fromLatin1(c.target) << link << rows << c.written << c.after;
}

void TestSaveFile::targets()
{
    QFETCH(QString, target);
    QFETCH(bool, throughLink);
    QFETCH(bool, rows);
    QFETCH(bool, written);
    QFETCH(Kind, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString skip;
    const QString made = makeTarget(dir, target, skip);
    // The skip reason is looked at first, since a skipped target also comes back as an empty path.
    if (!skip.isEmpty())
        QSKIP(qPrintable(skip));
    QVERIFY(!made.isEmpty());
    QString path = made;
    if (throughLink) {
        path = dir.filePath(QStringLiteral("link"));
        // For a name not taken or a missing folder the link dangles. In the first case the save
        // must create the file the link points to.
        QVERIFY(QFile::link(made, path));
    }

    const QByteArray text = "time,CH1\n1,23.4\n";
    QString error;
    if (rows) {
        const auto file = RowFile::open(path, error);
        // Opening gives either a file or an error text, not both and not neither.
        QCOMPARE(bool(file), error.isEmpty());
        if (file)
            QVERIFY(file->write(text));
    } else {
        error = SaveFile(path, text);
    }
    QCOMPARE(error.isEmpty(), written);
    // SaveRefusal must give the same verdict as the save itself. It is asked afterwards, when a
    // name not taken has become a regular file.
    QCOMPARE(SaveRefusal(path).isEmpty(), written);
    // The target is looked at by its own path, so a refused fifo, socket or device must still be
    // what it was.
    QCOMPARE(kindOf(made), after);
    // Renaming a new file onto the link's own name would have turned the link into a regular file.
    if (throughLink)
        QVERIFY(QFileInfo(path).isSymLink());
    if (written) {
        QFile file(made);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text);
    }
    // Nothing left beside the target: no temporary file, no file made in place of a refusal.
    const QStringList left =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    // One entry for the target and one for the link. QDir::System is needed above, as without it
    // fifos, sockets, devices and dangling links are not listed and a stray one would go unseen.
    QVERIFY2(left.size() <= (throughLink ? 2 : 1) || target == "missing folder",
             qPrintable(left.join(' ')));
}

void TestSaveFile::aRegularFileIsReplacedKeepingItsMode()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("report.json");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Owner read and write, group read: a mode unlike the private one temporary files usually get,
    // so a lost mode shows.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    struct stat before {};
    // Mode and inode are noted before the save, to be compared with those after it.
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QCOMPARE(SaveFile(path, QByteArray("new")), QString());
    struct stat now {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &now), 0);
    QCOMPARE(now.st_mode, before.st_mode);
    // Replaced, not written in place: a reader of the old file keeps the old text.
    QVERIFY(now.st_ino != before.st_ino);
}

void TestSaveFile::aLinkKeepsPointingWhereItDid()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("data"));
    const QString target = dir.filePath("data/trend.csv");
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A relative link, as people make them.
    const QString link = dir.filePath("latest.csv");
    // The link's text is relative to the folder it lies in, not to the directory the test runs in,
    // so the save has to resolve it from there.
    QCOMPARE(::symlink("data/trend.csv", QFile::encodeName(link).constData()), 0);
    QCOMPARE(SaveFile(link, QByteArray("a,b\n")), QString());
    QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    // The QFile was closed above and opens by name again, so it finds the file that is there after
    // the save.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("a,b\n"));
}

void TestSaveFile::aFailedWriteLeavesTheOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("trend.png");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // This form of SaveFile hands the device to a function that writes the content. Returning
    // false after "half" stands for a writer that gives up midway.
    const QString failure = SaveFile(path, [](QIODevice& device) {
        device.write("half");
        return false;
    });
    QVERIFY(!failure.isEmpty());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    // Only the old file may remain; hidden names are listed too, because a temporary file may
    // start with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestSaveFile::aFullDiskCutsBackToTheLastWholeRow()
{
    QByteArray disk;
    // Five rows of 37 bytes and 7 more make 192: the sixth row gets 7 bytes in before the disk is
    // full.
    const qint64 room = 5 * row(0).size() + 7; // the sixth row meets the end
    // RowFile owns the end it is given, while `disk` is declared earlier and so outlives both.
    RowFile file(std::make_unique<FullDiskEnd>(disk, room));
    int written = 0;
    vx16t::record::WriteResult result;
    // The assignment inside the condition keeps the failed result for the checks after the loop.
    while ((result = file.write(row(written))))
        ++written;
    QCOMPARE(written, 5);
    QCOMPARE(result.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    // Back to 185 bytes: the 7 bytes of the torn row are gone.
    QCOMPARE(disk.size(), 5 * row(0).size());
    QVERIFY(disk.endsWith('\n'));
}

void TestSaveFile::aFullFileSystemKeepsEveryLineWhole()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess mount;
    // The small file system is mounted over the temporary folder. 64 KiB holds some 1,770 rows of
    // 37 bytes, so it fills quickly.
    mount.start("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", dir.path()});
    if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
        QSKIP(qPrintable("no tmpfs here: " + QString::fromLocal8Bit(mount.readAllStandardError())));
    // Declared after `dir` and before the files, so on any way out the files close first, then the
    // unmount runs, and the folder is removed last. An open file would keep the mount busy.
    const auto unmount = qScopeGuard([&dir] { QProcess::execute("umount", {dir.path()}); });

    const QString path = dir.filePath("recording.csv");
    QString error;
    auto file = RowFile::open(path, error);
    QVERIFY2(file, qPrintable(error));
    int written = 0;
    vx16t::record::WriteResult result;
    // The bound ends the loop if the disk never fills; the check for a failed result then fails
    // the test.
    while (written < 100000 && (result = file->write(row(written))))
        ++written;
    QVERIFY(!result);
    QCOMPARE(result.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    // Destroys the row file before the text is read back.
    file.reset();
    QFile back(path);
    QVERIFY(back.open(QIODevice::ReadOnly));
    const QByteArray text = back.readAll();
    // Guards against a pass in which hardly a row was written.
    QVERIFY(written > 100);
    QCOMPARE(text.size(), written * row(0).size());
    QVERIFY(text.endsWith('\n'));
    // Splitting at the final line feed leaves an empty last element, which the loop does not reach
    // as it stops at `written`.
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < written; ++i)
        QCOMPARE(lines[i] + '\n', row(i));
}

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
