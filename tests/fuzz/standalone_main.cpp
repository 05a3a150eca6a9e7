// Runs the fuzz target over a few fixed inputs and the files named on the command line, so that
// the target keeps building and running in the normal test suite without libFuzzer.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    const std::vector<std::string> seeds = {
        std::string("\x02\x01\x03\x02\x00\xFA\x38\x07", 8),
        std::string("\x06 03 01 Fa 00 01"),
        std::string("\x06\x01\x83\x02\xC0\xF1", 6),
        std::string("\x1C\x01\x03\x10\x01\x02\x00\x01\x00\x00\x00\x07\x00\x08\x00\x03\x00\x04\x00"
                    "\x05\x00\x00",
                    22),
        std::string("\x00", 1),
        std::string("\xFF 100 0G  01"),
        // Station 1's reply to the bus search, then another station's late one.
        std::string("\x00\x01\x03\x02\x12\x34\xB5\x33\x02\x03\x02\x12\x34\xF1\x33", 15),
        // Garbage, then a Modbus TCP reply under transaction 5.
        std::string("\x05\x47\x45\x00\x05\x00\x00\x00\x05\x03\x03\x02\x00\xFA", 14),
    };
    for (const auto& s : seeds)
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
    return 0;
}
