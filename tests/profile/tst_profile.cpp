// The profile file, the differences from a module and the order of the writes, and Apply over a
// module on a fake line that takes new line settings at once or only at a restart.

#include "profile/profile.h"
#include "profile/profilefile.h"

#include <QTest>
#include <map>

using namespace vx16t::profile;

// Checks three stages that a module's settings pass through: JSON text to Settings and back, the
// comparison of wanted with held values that yields an ordered list of writes, and Apply running
// such writes over a ModuleLink. Settings carry register codes and tenths of a degree, and an item
// that is not given stays absent through all stages. everything() and held() are the two ends most
// tests compare, and FakeModule starts with the same values as held(). Each test builds its own
// settings and module, so no test depends on another having run. The metatype declaration lets
// Settings travel in QTest data columns and come back through QFETCH.
Q_DECLARE_METATYPE(Settings)

namespace {

// Every item given, as the module of the save tests holds it.
Settings everything()
{
    Settings s;
    s.station = 5;
    // Codes stand for list entries, not for the values themselves: stop code 2 is 2 stop bits and
    // parity code 2 is even, as the "every key" row spells them.
    s.baudCode = 6; // 19200
    s.stopCode = 2;
    s.parityCode = 2;
    for (int ch = 0; ch < 8; ++ch) {
        s.types[std::size_t(ch)] = ch;
        // Tenths: channel index 0 gives -20 (-2.0) and index 7 gives 15 (1.5). Index 4 gives 0,
        // which equals held(), and so does type 0 on index 0; the count of differences in
        // appliesToEitherKindOfModule relies on both.
        s.offsets[std::size_t(ch)] = ch * 5 - 20;
    }
    return s;
}

// Must match the registers set in the FakeModule constructor and its address {1, 5, 0, 0}.
// nothingWrittenWhenTheSame depends on it: change one side alone and Apply finds a difference.
Settings held()
{
    Settings s;
    s.station = 1;
    s.baudCode = 5;
    s.stopCode = 0;
    s.parityCode = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        s.types[i] = 0;
        s.offsets[i] = 0;
    }
    return s;
}

// A module behind a line, by register; it answers only at the address where it is.
class FakeModule : public ModuleLink {
public:
    bool atOnce = false;  // line settings take effect at once, else at the restart
    bool forgets = false; // writes acknowledged, nothing kept
    // The order is station, rate code, stop code, parity code, as in stored(). This is where the
    // module answers now; it can lag behind the registers until a restart.
    Address active{1, 5, 0, 0};
    Address line{1, 5, 0, 0}; // where the link is open
    std::map<std::uint16_t, std::uint16_t> registers;
    // Accepted writes and restarts in order; reads and moves of the link leave no entry, so an
    // empty log proves that nothing was changed.
    std::vector<std::string> log;

    FakeModule()
    {
        registers[vx16t::reg::kStation] = 1;
        registers[vx16t::reg::kBaudCode] = 5;
        registers[vx16t::reg::kStopCode] = 0;
        registers[vx16t::reg::kParityCode] = 0;
        for (std::uint16_t i = 0; i < 8; ++i) {
            registers[std::uint16_t(vx16t::reg::kTypeFirst + i)] = 0;
            registers[std::uint16_t(vx16t::reg::kOffsetFirst + i)] = 0;
        }
    }
    bool hears() const
    {
        // Station 0 on the link reaches the module whatever its own station is, but rate, stop and
        // parity must still match. With line {0, 5, 0, 0} and active {1, 5, 0, 0} it answers; with
        // rate code 6 on one side only it stays silent.
        return (line.station == 0 || line.station == active.station) &&
               line.baudCode == active.baudCode && line.stopCode == active.stopCode &&
               line.parityCode == active.parityCode;
    }
    // The address the registers describe, which need not be the one in use. Not const, because
    // operator[] on a map may insert.
    Address stored()
    {
        return {registers[vx16t::reg::kStation], registers[vx16t::reg::kBaudCode],
                registers[vx16t::reg::kStopCode], registers[vx16t::reg::kParityCode]};
    }
    LinkStatus read(std::uint16_t first, std::uint16_t count,
                    std::vector<std::uint16_t>& values) override
    {
        // Silence is how a wrong address shows itself: after the module has changed its line
        // settings, each request gets NoReply until moveTo brings the link to the same place.
        if (!hears())
            return LinkStatus::NoReply;
        values.clear();
        // A register that was never set reads as 0, since operator[] creates it with that value.
        for (std::uint16_t i = 0; i < count; ++i)
            values.push_back(registers[std::uint16_t(first + i)]);
        return LinkStatus::Ok;
    }
    LinkStatus write(const Write& write) override
    {
        if (!hears())
            return LinkStatus::NoReply;
        // Logged before the values are stored, so a module that forgets still shows the write as
        // acknowledged.
        log.push_back("write " + std::to_string(int(write.item)));
        const Registers r = RegistersOf(write.item);
        if (!forgets) {
            // The register range comes from the item, not from the request, so write.values must
            // hold at least r.count entries.
            for (std::uint16_t i = 0; i < r.count; ++i)
                registers[std::uint16_t(r.first + i)] = write.values[i];
        }
        // Taken over after each write, not after the whole series: once the rate is written, the
        // next write is heard only if the link has moved to the new rate first.
        if (atOnce)
            active = stored();
        return LinkStatus::Ok;
    }
    LinkStatus restart() override
    {
        if (!hears())
            return LinkStatus::NoReply;
        log.push_back("restart");
        // For a module with atOnce off this is the only place where written line settings come
        // into force. The restart must be requested at the old address, and the link moved
        // afterwards.
        active = stored();
        return LinkStatus::Ok;
    }
    LinkStatus moveTo(const Address& address) override
    {
        // Succeeds even where no module listens; a wrong address shows only at the next read or
        // write.
        line = address;
        return LinkStatus::Ok;
    }
};

} // namespace

// Qt Test runs the private slots as tests and feeds a test from the slot of the same name ending
// in _data, once per row. The columns are matched by name, so a QFETCH variable must be called
// exactly as its column.
class TestProfile : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void refuses_data();
    void refuses();
    void savedFileReadsBack();
    void unsavableSettingsAreThoseTheFileRefuses_data();
    void unsavableSettingsAreThoseTheFileRefuses();
    void differencesInWriteOrder();
    void writesKeepTheModuleReachable();
    void appliesToEitherKindOfModule_data();
    void appliesToEitherKindOfModule();
    void namesWhatDoesNotReadBack();
    void nothingWrittenWhenTheSame();
};

void TestProfile::parses_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Settings>("expected");

    QTest::newRow("every key")
        << QByteArray(R"({"version":1,"station":5,"baud":19200,"stop":2,"parity":"EVEN",)"
                      R"("types":["K","J","R","S","T","E","B","N"],)"
                      R"("offsets":[-2,-1.5,-1,-0.5,0,0.5,1,1.5]})")
        << everything();
    // Keys left out must remain absent instead of becoming 0, otherwise a partial profile would
    // overwrite items it never mentions.
    QTest::newRow("only the version") << QByteArray(R"({"version":1})") << Settings{};
    Settings some;
    some.baudCode = 11;
    some.stopCode = 1;
    some.types[2] = 7;
    some.offsets[7] = -128;
    some.offsets[0] = 127;
    // Shows that null skips a channel, that type letters are accepted in lower case ("n" gives 7),
    // and that both ends of the offset range pass: 12.7 becomes 127 and -12.8 becomes -128.
    QTest::newRow("keys and channels left out")
        << QByteArray(R"({"version":1,"baud":115200,"stop":1.5,)"
                      R"("types":[null,null,"n",null,null,null,null,null],)"
                      R"("offsets":[12.7,null,null,null,null,null,null,-12.8]})")
        << some;
}

void TestProfile::parses()
{
    QFETCH(QByteArray, json);
    QFETCH(Settings, expected);
    const ParsedProfile parsed = ParseProfile(json);
    // Returns from the test on failure, so the dereference below is reached only with settings
    // present.
    QVERIFY2(parsed.settings, qPrintable(parsed.error));
    QVERIFY(*parsed.settings == expected);
}

void TestProfile::refuses_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("says");

    QTest::newRow("not json") << QByteArray("{\"version\":1,") << "JSON";
    QTest::newRow("not an object") << QByteArray("[1]") << "对象";
    QTest::newRow("no version") << QByteArray(R"({"station":5})") << "version";
    QTest::newRow("another version") << QByteArray(R"({"version":2})") << "版本 2";
    // The version must be a JSON number; the text "1" is refused even though it reads like the
    // supported one.
    QTest::newRow("version as text") << QByteArray(R"({"version":"1"})") << "版本 1 不受支持";
    QTest::newRow("unknown key") << QByteArray(R"({"version":1,"baudrate":9600})") << "baudrate";
    QTest::newRow("station 0") << QByteArray(R"({"version":1,"station":0})") << "1~247";
    QTest::newRow("station 248") << QByteArray(R"({"version":1,"station":248})") << "1~247";
    QTest::newRow("station 1.5") << QByteArray(R"({"version":1,"station":1.5})") << "整数";
    QTest::newRow("rate not the module's")
        << QByteArray(R"({"version":1,"baud":14400})") << "1200|2400|4800|9600";
    // The expected text has 38400 directly followed by 56000, which proves that 43000 is missing
    // from the list offered to the user.
    QTest::newRow("rate 43000 never kept")
        << QByteArray(R"({"version":1,"baud":43000})") << "38400|56000";
    QTest::newRow("rate as text") << QByteArray(R"({"version":1,"baud":"9600"})") << "baud";
    QTest::newRow("stop 3") << QByteArray(R"({"version":1,"stop":3})") << "1|1.5|2";
    QTest::newRow("parity mark") << QByteArray(R"({"version":1,"parity":"mark"})")
                                 << "none|odd|even";
    QTest::newRow("type X")
        << QByteArray(R"({"version":1,"types":["X",null,null,null,null,null,null,null]})")
        << "type_CH1";
    QTest::newRow("seven types") << QByteArray(
                                        R"({"version":1,"types":["K","K","K","K","K","K","K"]})")
                                 << "8 个通道";
    // One tenth past the upper end: 12.8 would be 128, and 127 is the highest allowed. The message
    // counts channels from 1, so array index 1 is CH2.
    QTest::newRow("offset above the range")
        << QByteArray(R"({"version":1,"offsets":[null,12.8,null,null,null,null,null,null]})")
        << "offset_CH2 = 12.8";
    QTest::newRow("offset below the range")
        << QByteArray(R"({"version":1,"offsets":[null,null,null,null,null,null,null,-12.9]})")
        << "-12.8~12.7";
    // 0.25 lies within the range but would be 2.5 tenths, which a whole number of tenths cannot
    // hold. It is refused, not rounded.
    QTest::newRow("offset of hundredths")
        << QByteArray(R"({"version":1,"offsets":[0.25,null,null,null,null,null,null,null]})")
        << "一位小数";
    QTest::newRow("offset as text")
        << QByteArray(R"({"version":1,"offsets":["1",null,null,null,null,null,null,null]})")
        << "数字";
}

void TestProfile::refuses()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, says);
    const ParsedProfile parsed = ParseProfile(json);
    QVERIFY(!parsed.settings);
    // Looks for a fragment of the message only, so the wording around it may change while the
    // named key, value or range must stay.
    QVERIFY2(parsed.error.contains(says), qPrintable(parsed.error));
}

void TestProfile::savedFileReadsBack()
{
    // Covers a full profile, one with nothing given, and plain defaults. The empty one checks that
    // absent items are written so that they read back as absent.
    for (const Settings& s : {everything(), Settings{}, held()}) {
        const ParsedProfile parsed = ParseProfile(ProfileJson(s));
        QVERIFY2(parsed.settings, qPrintable(parsed.error));
        QVERIFY(*parsed.settings == s);
    }
}

// What a module may hold outside its lists, as read: each named with its register and value, and
// exactly then the file made of it is one the tool refuses to read.
void TestProfile::unsavableSettingsAreThoseTheFileRefuses_data()
{
    QTest::addColumn<Settings>("held");
    QTest::addColumn<QStringList>("says");

    QTest::newRow("every item valid") << everything() << QStringList{};
    QTest::newRow("nothing given") << Settings{} << QStringList{};
    // The limits themselves must count as savable: station 247, rate code 2, offsets -128 and 127.
    QTest::newRow("lowest and highest of each list") << [] {
        Settings s = everything();
        s.station = 247;
        s.baudCode = 2; // 1200
        s.offsets[0] = -128;
        s.offsets[7] = 127;
        return s;
    }() << QStringList{};
    // Each row starts from valid settings and spoils only what it names, so a reason reported can
    // come only from that change.
    const auto with = [](auto change) {
        Settings s = everything();
        change(s);
        return s;
    };
    QTest::newRow("unset store: station 0, rate code 0") << with([](Settings& s) {
        s.station = 0;
        // Two bad items in one expected string also fix the order and the "; " between them.
        s.baudCode = 0;
    }) << QStringList{"station (寄存器 0x001E) 读得 0; baud (寄存器 0x001F) 读得 0"};
    QTest::newRow("station 248") << with([](Settings& s) { s.station = 248; })
                                 << QStringList{"station (寄存器 0x001E) 读得 248"};
    QTest::newRow("rate code 1, not supported")
        << with([](Settings& s) { s.baudCode = 1; }) << QStringList{"baud (寄存器 0x001F) 读得 1"};
    QTest::newRow("rate code of 43000")
        << with([](Settings& s) { s.baudCode = 8; }) << QStringList{"baud (寄存器 0x001F) 读得 8"};
    QTest::newRow("rate code past the list") << with([](Settings& s) { s.baudCode = 12; })
                                             << QStringList{"baud (寄存器 0x001F) 读得 12"};
    QTest::newRow("stop code 3") << with([](Settings& s) { s.stopCode = 3; })
                                 << QStringList{"stop (寄存器 0x0022) 读得 3"};
    QTest::newRow("parity code 3") << with([](Settings& s) { s.parityCode = 3; })
                                   << QStringList{"parity (寄存器 0x0023) 读得 3"};
    // The register named is that of the channel, not of the block: index 2 is two past the first
    // type register, 0x0258 + 2 = 0x025A.
    QTest::newRow("type code 8 on CH3") << with([](Settings& s) { s.types[2] = 8; })
                                        << QStringList{"type_CH3 (寄存器 0x025A) 读得 8"};
    QTest::newRow("offsets past the range on CH5 and CH8")
        << with([](Settings& s) {
               s.offsets[4] = 128;
               s.offsets[7] = -129;
           })
        << QStringList{"offset_CH5 (寄存器 0x01F8) 读得 128",
                       "offset_CH8 (寄存器 0x01FB) 读得 -129"};
}

void TestProfile::unsavableSettingsAreThoseTheFileRefuses()
{
    QFETCH(Settings, held);
    QFETCH(QStringList, says);
    const QString reason = UnsavableReason(held);
    for (const QString& part : says)
        QVERIFY2(reason.contains(part), qPrintable(reason));
    // Rows without expected texts must give no reason at all; the loop above would pass them
    // whatever the reason said.
    QCOMPARE(reason.isEmpty(), says.isEmpty());
    const ParsedProfile parsed = ParseProfile(ProfileJson(held));
    // Ties the two checks together in both directions: a reason without a refusal fails, and so
    // does a refusal without a reason. Loosening the range in one of them alone breaks this.
    QVERIFY2(parsed.settings.has_value() == reason.isEmpty(), qPrintable(parsed.error + reason));
    if (parsed.settings)
        QVERIFY(*parsed.settings == held);
}

void TestProfile::differencesInWriteOrder()
{
    Settings wanted;
    wanted.station = 9;
    wanted.parityCode = 0; // as held: no difference
    wanted.baudCode = 7;
    wanted.offsets[3] = -5;
    wanted.types[6] = 2;
    const std::vector<Difference> d = Diff(wanted, held());
    QCOMPARE(d.size(), std::size_t(4));
    QCOMPARE(d[0].item, Item::Types);
    // Channels are counted from 1 in a Difference but from 0 in Settings, so types[6] is reported
    // as channel 7.
    QCOMPARE(d[0].channel, 7);
    QCOMPARE(d[1].item, Item::Offsets);
    QCOMPARE(d[1].channel, 4);
    QCOMPARE(d[1].wanted, -5);
    QCOMPARE(d[1].held, std::optional<int>(0));
    QCOMPARE(d[2].item, Item::Baud);
    QCOMPARE(d[3].item, Item::Station);

    // The eight offsets in one request, those left out as the module holds them.
    Settings h = held();
    // Not mentioned in wanted, yet the request covers all eight registers. The 12 has to be sent
    // again, since a 0 in its place would wipe the module's own offset.
    h.offsets[0] = 12;
    const std::vector<Write> writes = ApplyOrder(wanted, h);
    QCOMPARE(writes.size(), std::size_t(4));
    QCOMPARE(writes[1].item, Item::Offsets);
    // Negative offsets go out as 16-bit two's complement: -5 is 65536 - 5 = 65531, or 0xFFFB.
    QCOMPARE(writes[1].values, (std::vector<std::uint16_t>{12, 0, 0, 0xFFFB, 0, 0, 0, 0}));
}

void TestProfile::writesKeepTheModuleReachable()
{
    const std::vector<Write> writes = ApplyOrder(everything(), held());
    std::vector<Item> order;
    for (const Write& w : writes)
        order.push_back(w.item);
    // Types and offsets go first, while the module still answers at its old address whichever kind
    // it is. The line settings follow, with the station last.
    QCOMPARE(order, (std::vector<Item>{Item::Types, Item::Offsets, Item::Stop, Item::Parity,
                                       Item::Baud, Item::Station}));
}

void TestProfile::appliesToEitherKindOfModule_data()
{
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<int>("taken");
    // The enumerator travels as int, so the column needs no metatype of its own.
    QTest::newRow("at the restart") << false << int(ApplyResult::Taken::AtRestart);
    QTest::newRow("at once") << true << int(ApplyResult::Taken::AtOnce);
}

void TestProfile::appliesToEitherKindOfModule()
{
    QFETCH(bool, atOnce);
    QFETCH(int, taken);
    FakeModule module;
    module.atOnce = atOnce;
    const ApplyResult result = Apply(module, {1, 5, 0, 0}, everything());
    QCOMPARE(int(result.outcome), int(ApplyResult::Outcome::Applied));
    QCOMPARE(int(result.taken), taken);
    // The wanted station 5, rate code 6, stop 2 and parity 2. Both kinds of module must end here,
    // and Apply must report the same address that the module really uses.
    const Address now{5, 6, 2, 2};
    QCOMPARE(result.answersAt, std::optional<Address>(now));
    QCOMPARE(module.active, now);
    // 8 types and 8 offsets, less the two that already match, plus 4 line settings: 18.
    QCOMPARE(result.differences.size(), std::size_t(8 + 8 - 2 + 4)); // type 0 and offset 4 held
    const bool restarted =
        std::find(module.log.begin(), module.log.end(), "restart") != module.log.end();
    // A restart is expected only where the settings did not take effect by themselves.
    QCOMPARE(restarted, !atOnce);
}

void TestProfile::namesWhatDoesNotReadBack()
{
    FakeModule module;
    // Each write is answered with Ok, so only reading the registers again can reveal that the
    // offset was lost.
    module.forgets = true;
    Settings wanted;
    wanted.offsets[1] = 7;
    const ApplyResult result = Apply(module, {1, 5, 0, 0}, wanted);
    QCOMPARE(int(result.outcome), int(ApplyResult::Outcome::NotHeld));
    QCOMPARE(result.notHeld.size(), std::size_t(1));
    QCOMPARE(result.notHeld[0].channel, 2);
    // No line setting was wanted, so the module must still be reported at the address where it
    // started.
    QCOMPARE(result.answersAt, std::optional<Address>(Address{1, 5, 0, 0}));
}

void TestProfile::nothingWrittenWhenTheSame()
{
    FakeModule module;
    // Opened at station 0 while the module is at station 1: the address used to reach it must not
    // itself count as a difference in the station.
    const ApplyResult result = Apply(module, {0, 5, 0, 0}, held());
    QCOMPARE(int(result.outcome), int(ApplyResult::Outcome::Same));
    QVERIFY(module.log.empty());
}

// Runs without an application object; the fake link answers within the call, so no event loop is
// needed.
QTEST_APPLESS_MAIN(TestProfile)
#include "tst_profile.moc"
