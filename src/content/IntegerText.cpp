/*
 * Turns text into a 32-bit integer in one left-to-right pass over spaces, sign, base prefix and
 * digits, giving the caller's default on any departure.
 */
#include "content/IntegerText.h"

#include <cstdint>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

int32_t ParseIntDef(std::string_view text, int32_t def)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';

    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && text[i + 1] == 'x') {
        base = 16;
        i += 2;
    }
    // Also catches a lone sign or prefix, such as "-" or "$".
    if (i >= text.size())
        return def;

    // Decimal is bounded by the sign's range, hex by 32 bits taken as a pattern.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0 || digit >= base)
            return def;
        value = value * uint64_t(base) + uint64_t(digit);
        // Tested after each digit, so value stays below 2^36 and the 64-bit product cannot wrap.
        if (value > limit)
            return def;
    }
    const auto bits = static_cast<uint32_t>(value);
    // Negating unsigned avoids signed overflow: "-2147483648" keeps the bits 0x80000000, and "-$1"
    // gives -1.
    return static_cast<int32_t>(negative ? 0u - bits : bits);
}
