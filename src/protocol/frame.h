#pragma once
// Frame text and CRC-16/MODBUS: command text to bytes, the checksum, and bytes back to hex text.
// Pure functions without state; no Qt.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx16t {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Splits inHexString (trimmed of spaces at both ends) at every Delimiter and reads each piece as a
// hexadecimal byte. Gives std::nullopt, the format error, for an empty or all-space text, an empty
// piece, a character that is no hex digit, or a value above 0xFF; never a partial array.
std::optional<Bytes> GetByteArrForHexString(std::string inHexString, std::string Delimiter);

// CRC-16/MODBUS of the first Nums bytes of Data (bit by bit, 0xA001 reflected, start 0xFFFF).
// Nums of 0 or less covers nothing and gives 0xFF 0xFF; a Nums beyond Data's size covers Data.
void GetCRC(ByteView Data, std::int16_t Nums, std::uint8_t& crcL, std::uint8_t& crcH);

// True when the last two of the first Nums bytes are the CRC of the bytes before them, low byte
// first. False for Nums below 3 or beyond Data's size.
bool CheckCRC(ByteView Data, std::int16_t Nums);

// Every byte as two upper-case hex digits, single spaces between; empty text for no bytes.
std::string GetHEXString(ByteView bData);

// The frame of a command text: its bytes followed by their CRC, low byte first, as the request
// path and the scan's probe build it. std::nullopt when the text has a format error.
std::optional<Bytes> FrameFromCommandText(std::string_view commandText);

// The number of bytes of a frame as the 16-bit count that GetCRC and CheckCRC take; every frame
// in the system is far shorter than 32767 bytes, longer ones are capped there.
std::int16_t FrameCount(ByteView frame);

} // namespace vx16t
