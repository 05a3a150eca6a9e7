#pragma once
// The bus search: which stations answer on one line. Each station is asked for its random
// identifier with one short read; a module that answers is then asked for its first
// temperature. Station 0 is never asked: every module answers it, all at once.

#include "protocol/frame.h"
#include "protocol/linetiming.h"
#include "protocol/modbus.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vx16t {

inline constexpr std::uint8_t kFirstSearchStation = 1;
inline constexpr std::uint8_t kLastSearchStation = kHighestStation;

// The frames of the two reads, as the window's buttons send them ("读取" of the ID, "读取CH1"),
// addressed to `station`.
Bytes IdentifierRequest(std::uint8_t station);
Bytes FirstTemperatureRequest(std::uint8_t station);

// The default of the search's `margin` below: a module may take up to 100 ms to begin its
// answer (the port scan waits as long), and 30 ms more cover a USB adapter's 16 ms latency timer
// and a busy machine. 9600 baud: 21.2 ms + 130 ms = 151.2 ms a silent station.
inline constexpr std::chrono::microseconds kSearchTurnaround{100'000};
inline constexpr std::chrono::microseconds kSearchSlack{30'000};
inline constexpr std::chrono::microseconds kSearchMargin = kSearchTurnaround + kSearchSlack;

// How long to wait for the answer to one of these reads at `baud`: the request and the 7-byte
// reply on the line at 11 bits a character (the longest framing, 8 data bits with parity or two
// stop bits), the 3.5-character silence before the module may answer, and `margin` for the
// module's own turnaround. 9600 baud: (8 + 7) * 1146 us + 4010 us = 21.2 ms, plus the margin.
std::chrono::microseconds SearchReplyTimeout(std::int32_t baud, std::chrono::microseconds margin);

// The shortest reply time-out a search can keep at `baud`: the time the request and the reply
// themselves take on a serial line (10 bits a character, the shortest framing), in whole
// milliseconds rounded up; a shorter one ends before any reply could have come. 9600 baud:
// (8 + 7) * 10 / 9600 s = 15.6 -> 16 ms. On a network line the gateway's wire is not ours to
// reckon: 1 ms.
std::chrono::milliseconds ShortestSearchTimeout(Carrier carrier, std::int32_t baud);

// The longest a search of `stations` at `baud` takes when none answers: each station its
// `timeout` and the silence kept before the next request (SilenceBeforeWrite: none on a network
// line). Stations that answer take less; a module found late asks for more, and says so.
std::chrono::microseconds SearchDuration(std::size_t stations, std::int32_t baud,
                                         std::chrono::microseconds timeout,
                                         Carrier carrier = Carrier::SerialLine);

enum class SearchAnswer : std::uint8_t {
    Silent,       // nothing came back
    Module,       // one well-formed reply from the station asked
    Collision,    // bytes of two senders in one reception: two replies, or overlapping garble
    Exception,    // the station answered with a Modbus exception
    BadCrc,       // one reply of the right length and header whose CRC is wrong
    Noise,        // bytes that are no reply: a stray byte, a reply cut short, garble
    Flood,        // bytes without end: the line never fell quiet
    WrongStation, // a well-formed reply naming a station that cannot have sent it
};

// A well-formed reply in a reception that names another station than the one asked: a late
// answer of a station asked before, or a module that names the wrong station.
struct StationReply {
    std::uint8_t station = 0;
    bool exception = false;
    std::uint16_t value = 0; // the register read, or the exception's code
};

struct SearchReply {
    SearchAnswer answer = SearchAnswer::Silent; // for the station asked
    std::uint16_t value = 0;                    // Module: the register read
    std::uint8_t exceptionCode = 0;             // Exception: its code
    std::vector<StationReply> others;           // replies that name another station, in order
};

// Judges everything received after `request` (a one-register read) up to the time-out, reply by
// reply: each well-formed reply is credited to the station it names, and those naming another
// station are listed in `others` for the caller to place. What is left for the station asked:
// its one reply (Module or Exception) or nothing (Silent). Bytes in no well-formed reply are a
// BadCrc (one reply's length and header), Noise (a reply cut short, or bytes that do not name the
// station asked) or a Collision (bytes that name it but make no reply: overlapping senders); two
// of its replies, or its reply beside a second one of its own, is a Collision. Flood when
// `quietAfter` is false. A gateway's exception 0A or 0B (no path, no answer from the station) is
// silence.
SearchReply JudgeSearchReply(ByteView request, ByteView received, bool quietAfter = true);

// Every rate a module can be set to, slowest first: the rates of the baud-rate code list but
// 43000, which the window's list never keeps (the PC side lacks it).
std::vector<std::int32_t> ModuleRates();

// The stations of a list text: numbers and ranges separated by commas, "1-247", "1,5,17",
// "1-10,20". Each station 1..247, ascending and without repeats in the result. std::nullopt for
// an empty list, a station outside 1..247, a range whose end is below its start, or other text.
std::optional<std::vector<std::uint8_t>> ParseStationList(std::string_view text);

} // namespace vx16t
