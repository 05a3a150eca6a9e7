#pragma once
// The report of one module: what it holds, read register by register, written as HTML, JSON or
// PDF with the time, the port and which reads failed. The window and vx16t-cli read the module
// each in their own way and hand the registers here; the report's texts and layout are one.

#include "frame.h"
#include "registers.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vx16t::report {

// One read of the report: the button whose request reads it, and what it fills.
enum class Slot : std::uint8_t { Station, BaudCode, StopCode, ParityCode, RandomId, Types, Offsets, Temperatures, ModuleTemperature };
struct Read {
    Slot slot;
    std::string_view button; // the catalogue's operation, addressed to the report's station
    const char* what;        // the technician's name of it, for a failed read; Chinese, shown
                             // through QCoreApplication::translate("report", what)
};
// Every read of a report, in the order they are made.
std::span<const Read> Reads();

// The registers that came back; an empty one was not read.
struct Registers {
    std::optional<std::uint16_t> station, baudCode, stopCode, parityCode, randomId, moduleTemperature;
    std::array<std::optional<std::uint16_t>, reg::kChannels> types{}, offsets{}, temperatures{};
    // One line per read that failed: "偏移值: 无应答".
    QStringList failures;

    // Stores the registers of a read that succeeded.
    void store(Slot slot, std::span<const std::uint16_t> values);
};

struct Header {
    QDateTime taken;
    QString port;     // "COM1 (/dev/ttyUSB0), 9600 8N1"
    int station = 0;  // the station asked
    QString version;  // the tool's version
};

QString Html(const Header& header, const Registers& registers);
// Keys and values never change with the language: numbers in °C, codes with their names.
QJsonObject Json(const Header& header, const Registers& registers);
// Writes the HTML as an A4 PDF; an empty text when done, else what failed. Needs a
// QGuiApplication (fonts).
QString WritePdf(const QString& html, const QString& path);
// Writes text to `path` as UTF-8; an empty text when done, else what failed.
QString WriteText(const QByteArray& text, const QString& path);

} // namespace vx16t::report
