#pragma once
// Frames written as hex in the simulator's tests, and shown as hex when a comparison fails.

#include "protocol/frame.h"

#include <QByteArray>

namespace vx16t {

// "01 03 00 28" (spaces optional) to its bytes.
inline Bytes hex(const char* text)
{
    const QByteArray bytes = QByteArray::fromHex(QByteArray(text));
    return Bytes(bytes.begin(), bytes.end());
}

// The bytes as "01 03 00 28".
inline QByteArray asHex(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()))
        .toHex(' ')
        .toUpper();
}

} // namespace vx16t
