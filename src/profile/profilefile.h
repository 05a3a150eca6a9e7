#pragma once
// The profile as a file: JSON with a "version" key and any of "station", "baud", "stop",
// "parity", "types" and "offsets", in a technician's units:
//   {"version": 1, "station": 5, "baud": 9600, "stop": 1, "parity": "none",
//    "types": ["K", "K", "J", null, ...], "offsets": [0, -0.5, 1.2, null, ...]}
// A null channel is left as it is. Unknown keys, another version and values outside the module's
// lists are refused with what is wrong.

#include "profile/profile.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace vx16t::profile {

inline constexpr int kFileVersion = 1;

struct ParsedProfile {
    std::optional<Settings> settings;
    QString error; // set when settings is not
};

ParsedProfile ParseProfile(const QByteArray& json);
// Reads and parses the file; the error names the file.
ParsedProfile ReadProfile(const QString& path);

// The profile as the file holds it (indented JSON, only the items given).
QByteArray ProfileJson(const Settings& settings);
// Why settings read from a module make no profile: each value outside the module's lists, with
// its register and the value read (OutsideLists). Empty when they make one, which ParseProfile
// then takes back as it is.
QString UnsavableReason(const Settings& held);

// A value in a technician's words: "9600", "1.5", "even", "K", "-0.5", "5".
QString ValueText(Item item, int value);
// An item's name as the read command shows it: "baud", "type_CH3", "offset_CH3".
QString ItemKey(Item item, int channel = 0);

} // namespace vx16t::profile
