#pragma once
// The report of one module: what it holds, read register by register, written as HTML, JSON or
// PDF with the time, the port and which reads failed. The window and vx16t-cli send the same
// requests (RequestFrame), each over its own transport, and hand what came back here; the
// report's texts and layout are one.

#include "protocol/catalogue.h"
#include "protocol/frame.h"
#include "protocol/registers.h"
#include "protocol/rtu.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vx16t::report {

// One read of the report: the registers it reads, and what it fills.
enum class Slot : std::uint8_t {
    Station,
    BaudCode,
    StopCode,
    ParityCode,
    RandomId,
    Types,
    Offsets,
    Temperatures,
    ModuleTemperature
};
struct Read {
    Slot slot;
    std::uint16_t firstRegister; // read with function 03, as the catalogue's operation for them
    std::uint16_t count;
    const char* what; // the technician's name of it, for a failed read; Chinese, shown
                      // through QCoreApplication::translate("report", what)
    const char* key;  // its name in the JSON report, never translated
};
// Every read of a report, in the order they are made.
std::span<const Read> Reads();

// The catalogue's operation that reads a read's registers; every read has one.
const Operation& OperationOf(const Read& read);
// The request of a read, addressed to `station` (0..247).
Bytes RequestFrame(const Read& read, std::uint8_t station);

struct Failure {
    Slot slot;
    ReplyFault reason;
    std::uint8_t exceptionCode = 0; // ReplyFault::Exception
};

// The registers that came back; an empty one was not read.
struct Registers {
    std::optional<std::uint16_t> station, baudCode, stopCode, parityCode, randomId,
        moduleTemperature;
    std::array<std::optional<std::uint16_t>, reg::kChannels> types{}, offsets{}, temperatures{};
    // The reads that failed, in the order they were made.
    std::vector<Failure> failures;

    // Stores the registers of a read that succeeded.
    void store(Slot slot, std::span<const std::uint16_t> values);
    // The end of one read: the registers of a reply without fault, else a failure.
    void take(const Read& read, const ReplyCheck& check);
    void fail(const Read& read, ReplyFault reason, std::uint8_t exceptionCode = 0);
};

// "偏移值: 无应答", "站地址: 异常应答 02 非法数据地址".
QString FailureText(const Failure& failure);

struct Header {
    QDateTime taken;
    QString port;    // "COM1 (/dev/ttyUSB0), 9600 8N1"
    int station = 0; // the station asked
    QString version; // the tool's version
};

QString Html(const Header& header, const Registers& registers);
// Keys and values never change with the language: numbers in °C, codes with their names.
QJsonObject Json(const Header& header, const Registers& registers);
// The PDF of a report is written by report/pdf.h (Qt Gui), in vx16t-cli through the module that
// report/pdfmodule.h loads.

} // namespace vx16t::report
