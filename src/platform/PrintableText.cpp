/*
 * Copies text byte by byte, replacing control bytes: 0x1B becomes \x1b.
 */
#include "platform/PrintableText.h"

std::string PrintableText(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes would otherwise compare as negative and be escaped.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7F) {
            shown.push_back(c);
            continue;
        }
        shown.append("\\x");
        shown.push_back(Hex[b >> 4]);
        shown.push_back(Hex[b & 0xF]);
    }
    return shown;
}
