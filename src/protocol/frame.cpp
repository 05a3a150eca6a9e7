/*
 * Parses command text into bytes, appends and checks the CRC, and renders bytes as hex text.
 * FrameFromCommandText chains the steps: split at spaces, grow by two bytes, let GetCRC fill them.
 * CheckCRC recomputes the CRC over the bytes before the last two and compares. Counts are signed
 * 16-bit, which is why sizes go through FrameCount, where a long buffer is capped instead of
 * wrapping negative.
 */
#include "protocol/frame.h"

#include <algorithm>
#include <limits>

namespace vx16t {

namespace {

std::optional<std::uint8_t> hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

// One piece of hex text: one or more digits, leading zeros allowed, value at most 0xFF.
std::optional<std::uint8_t> readHexByte(std::string_view piece)
{
    if (piece.empty())
        return std::nullopt;
    unsigned value = 0;
    for (char c : piece) {
        const auto digit = hexDigitValue(c);
        if (!digit)
            return std::nullopt;
        value = value * 16 + *digit;
        // Testing after each digit keeps value at or below 255 * 16 + 15 = 4095, so a long run of
        // digits cannot overflow it. "0FF" passes, "100" is refused at 256.
        if (value > 0xFF)
            return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

std::uint16_t crc16(ByteView data)
{
    std::uint32_t crc = 0xFFFF;
    for (std::uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1U) ? (crc >> 1) ^ 0xA001U : crc >> 1;
    }
    return static_cast<std::uint16_t>(crc);
}

} // namespace

std::optional<Bytes> GetByteArrForHexString(std::string inHexString, std::string Delimiter)
{
    const auto first = inHexString.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = inHexString.find_last_not_of(' ');
    const std::string_view text = std::string_view(inHexString).substr(first, last - first + 1);

    Bytes bytes;
    if (Delimiter.empty()) {
        // An empty delimiter splits nothing: the whole text is one piece.
        const auto value = readHexByte(text);
        if (!value)
            return std::nullopt;
        bytes.push_back(*value);
        return bytes;
    }
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(Delimiter, start);
        // Two delimiters in a row, or one at the very end, leave an empty piece, which readHexByte
        // refuses. With a single space as delimiter, "01  03" is therefore a format error and not
        // two bytes.
        const auto value =
            readHexByte(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (!value)
            return std::nullopt;
        bytes.push_back(*value);
        if (end == std::string_view::npos)
            return bytes;
        start = end + Delimiter.size();
    }
}

void GetCRC(ByteView Data, std::int16_t Nums, std::uint8_t& crcL, std::uint8_t& crcH)
{
    // The sign is tested before the cast: a negative count would turn into a huge size, and min
    // would then cover the whole of Data.
    const std::size_t count = Nums <= 0 ? 0 : std::min(static_cast<std::size_t>(Nums), Data.size());
    const std::uint16_t crc = crc16(Data.first(count));
    // Read the whole CRC before writing: crcL and crcH may be elements of Data itself.
    crcL = static_cast<std::uint8_t>(crc & 0xFF);
    crcH = static_cast<std::uint8_t>(crc >> 8);
}

bool CheckCRC(ByteView Data, std::int16_t Nums)
{
    // Three is the smallest count that leaves a data byte in front of the two CRC bytes.
    if (Nums < 3 || static_cast<std::size_t>(Nums) > Data.size())
        return false;
    const auto n = static_cast<std::size_t>(Nums);
    std::uint8_t crcL = 0;
    std::uint8_t crcH = 0;
    GetCRC(Data, static_cast<std::int16_t>(Nums - 2), crcL, crcH);
    return crcL == Data[n - 2] && crcH == Data[n - 1];
}

std::string GetHEXString(ByteView bData)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    if (bData.empty())
        return text;
    // Two digits a byte and a space between bytes: 3 bytes take 8 characters. The empty case has
    // to return earlier, since 0 * 3 - 1 would wrap around.
    text.reserve(bData.size() * 3 - 1);
    for (std::size_t i = 0; i < bData.size(); ++i) {
        if (i > 0)
            text.push_back(' ');
        text.push_back(kDigits[bData[i] >> 4]);
        text.push_back(kDigits[bData[i] & 0x0F]);
    }
    return text;
}

std::int16_t FrameCount(ByteView frame)
{
    return static_cast<std::int16_t>(
        std::min<std::size_t>(frame.size(), std::numeric_limits<std::int16_t>::max()));
}

std::optional<Bytes> FrameFromCommandText(std::string_view commandText)
{
    auto bytes = GetByteArrForHexString(std::string(commandText), " ");
    // The CRC count is 16-bit signed; no command text comes near that length.
    if (!bytes || bytes->size() > 32765)
        return std::nullopt;
    const std::int16_t n = FrameCount(*bytes);
    // Grow first, because resizing may move the storage that the references passed to GetCRC point
    // into. The count n was taken before, so the two new bytes stay out of the sum.
    bytes->resize(bytes->size() + 2);
    GetCRC(*bytes, n, (*bytes)[static_cast<std::size_t>(n)],
           (*bytes)[static_cast<std::size_t>(n) + 1]);
    return bytes;
}

} // namespace vx16t
