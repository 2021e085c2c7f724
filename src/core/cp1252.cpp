#include "core/cp1252.h"

#include <algorithm>
#include <cstdint>

namespace limdet {

namespace {

// Characters of the bytes 0x80..0x9F; every other byte is the character of
// the same number (ASCII below, Latin-1 from 0xA0 up). The undefined bytes
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D stand for the control characters of the
// same number.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

char32_t characterOfByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

// The byte of a character, or -1 when the code page has none.
int byteOfCharacter(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == c)
            return 0x80 + i;
    }
    return -1;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Every character of the code page lies in the basic plane.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads one UTF-8 character at pos and moves pos past it; false on a
// malformed sequence (truncated, overlong, surrogate or beyond U+10FFFF).
bool nextUtf8(const char* text, std::size_t size, std::size_t& pos, char32_t& c)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    int length;
    char32_t min;
    if (lead < 0x80) {
        c = lead;
        ++pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        min = 0x80;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        min = 0x800;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        min = 0x10000;
        c = lead & 0x07;
    } else {
        return false;
    }
    if (size - pos < static_cast<std::size_t>(length))
        return false;
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    pos += length;
    return true;
}

} // namespace

std::string cp1252ToUtf8(const std::string& bytes)
{
    // Runs of plain ASCII, most of a study, are the same in both and are
    // copied whole.
    const auto beyondAscii = [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; };
    std::string out;
    out.reserve(bytes.size());
    for (auto run = bytes.begin(); run != bytes.end();) {
        const auto high = std::find_if(run, bytes.end(), beyondAscii);
        out.append(run, high);
        if (high == bytes.end())
            break;
        appendUtf8(out, characterOfByte(static_cast<unsigned char>(*high)));
        run = high + 1;
    }
    return out;
}

std::optional<std::string> utf8ToCp1252(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c;
        if (!nextUtf8(text.data(), text.size(), pos, c))
            return std::nullopt;
        const int byte = byteOfCharacter(c);
        if (byte < 0)
            return std::nullopt;
        out += static_cast<char>(byte);
    }
    return out;
}

bool isValidUtf8(const std::string& bytes) { return isValidUtf8(bytes.data(), bytes.size()); }

bool isValidUtf8(const char* bytes, std::size_t size)
{
    std::size_t pos = 0;
    char32_t c;
    while (pos < size) {
        if (!nextUtf8(bytes, size, pos, c))
            return false;
    }
    return true;
}

} // namespace limdet
