/*
 * Numbers devices in passes, from the strongest claim to the weakest, with one set of taken
 * numbers that keeps a later pass from reusing an earlier one's.
 */
#include "serial/portnumbering.h"

#include "serial/portmap_defaults.h"

#include <algorithm>

namespace vx16t {

QHash<int, QString> NumberPorts(QList<NumberedDevice>& devices, const QSet<int>& reserved,
                                const QHash<int, QString>& before)
{
    QSet<int> taken = reserved;
    // Preset numbers are collected before any default is given, so a device early in the list
    // cannot take the number of a later one.
    for (const NumberedDevice& d : devices) {
        if (d.number > 0)
            taken.insert(d.number);
    }

    // Points into the caller's list, which must not grow or shrink meanwhile.
    QList<NumberedDevice*> beyond;
    for (NumberedDevice& d : devices) {
        if (d.number > 0)
            continue;
        const int number = defaultPortNumber(d.device);
        if (number > 0 && !taken.contains(number)) {
            d.number = number;
            taken.insert(number);
        } else {
            beyond.append(&d);
        }
    }

    // In the order of their identities, so that the same devices get the same numbers each time.
    std::sort(beyond.begin(), beyond.end(), [](const NumberedDevice* a, const NumberedDevice* b) {
        return a->identity < b->identity;
    });
    // Old numbers go back before new ones are given: if B had 65 and A is new, B keeps 65 and A
    // gets 66, although A sorts first.
    for (NumberedDevice* d : beyond) {
        const int last = before.key(d->identity, 0);
        if (last > 0 && !taken.contains(last)) {
            d->number = last;
            taken.insert(last);
        }
    }
    QHash<int, QString> listed;
    int next = firstNumberBeyondDefaults();
    for (NumberedDevice* d : beyond) {
        if (d->number == 0) {
            while (taken.contains(next))
                ++next;
            d->number = next;
            taken.insert(next);
        }
        listed.insert(d->number, d->identity);
    }
    return listed;
}

} // namespace vx16t
