// Fuzzes the GBK converter: whatever the bytes and however they are cut
// into pieces, each piece's output fits the room it is given, and the
// output is the same as for the bytes in whole pieces. The first byte
// chooses the terminal's charset.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "posix/gbk-to-terminal.h"

namespace {

const char* const kCharsets[] = {"UTF-8", "GBK", "GB18030", "ISO-8859-1"};

// Converts `bytes` with a new converter, in pieces of the sizes that
// `cut(at)` gives (at most kMaxInput).
template <typename Cut>
std::string Convert(const char* charset, const std::string& bytes, Cut cut) {
    GbkToTerminal converter;
    static char out[GbkToTerminal::kMaxOutput + 1];
    if (!converter.Open(charset)) std::abort();
    converter.SetBlockAdvance(1);
    std::string converted;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t piece = std::min(bytes.size() - at, cut(at));
        out[GbkToTerminal::kMaxOutput] = '\x5A';
        const std::size_t size = converter.Convert(bytes.data() + at, piece, out).length;
        if (size > GbkToTerminal::kMaxOutput || out[GbkToTerminal::kMaxOutput] != '\x5A') std::abort();
        converted.append(out, size);
        at += piece;
    }
    converter.Close();
    return converted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const char* const charset = kCharsets[data[0] % 4];
    const std::size_t cut_seed = data[1];
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string whole = Convert(charset, bytes, [](std::size_t) { return GbkToTerminal::kMaxInput; });
    const std::string cut =
        Convert(charset, bytes, [&](std::size_t at) { return 1 + (at * 7 + cut_seed) % GbkToTerminal::kMaxInput; });
    if (cut != whole) std::abort();
    return 0;
}
