#pragma once
// The numbering rules of the port list, apart from finding the devices: a [Ports] number wins,
// then the default number of the device where it is free, then the first free number from COM65
// (a device keeps the one it had last time while that is free).

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace vx16t {

struct NumberedDevice {
    QString device;   // the device behind all links (/dev/ttyUSB0)
    QString identity; // what the serial library opens for a number beyond the defaults
    int number = 0;   // set by a [Ports] entry before; otherwise given by NumberPorts
};

// Gives every device without a number one, none twice and none in `reserved` (numbers of
// [Ports] entries). `before` holds the numbers beyond the defaults handed out last time, with
// their identities; the result holds this time's.
QHash<int, QString> NumberPorts(QList<NumberedDevice>& devices, const QSet<int>& reserved,
                                const QHash<int, QString>& before);

} // namespace vx16t
