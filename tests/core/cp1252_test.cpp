#include "core/cp1252.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace limdet;

TEST(Cp1252, EveryByteIsOneCharacterAndComesBack)
{
    std::set<std::string> characters;
    for (int value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        const std::string text = cp1252ToUtf8(byte);
        characters.insert(text);
        EXPECT_EQ(utf8ToCp1252(text), byte) << "byte " << value;
    }
    EXPECT_EQ(characters.size(), 256u);
}

TEST(Cp1252, NamedCharactersBothWays)
{
    const struct {
        const char* utf8;
        unsigned char byte;
    } cases[] = {
        {"A", 0x41},
        {"\xC3\xA9", 0xE9},     // é
        {"\xC3\xB1", 0xF1},     // ñ
        {"\xC2\xBA", 0xBA},     // º ordinal indicator
        {"\xC2\xB5", 0xB5},     // µ
        {"\xE2\x82\xAC", 0x80}, // €
        {"\xE2\x80\x9C", 0x93}, // “
        {"\xE2\x80\x94", 0x97}, // —
        {"\xC5\xB8", 0x9F},     // Ÿ
        {"\xC2\x81", 0x81},     // undefined byte: control character U+0081
        {"\xC2\x9D", 0x9D},     // undefined byte: control character U+009D
    };
    for (const auto& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        const std::string utf8 = c.utf8;
        EXPECT_EQ(cp1252ToUtf8(byte), utf8) << "byte " << int(c.byte);
        EXPECT_EQ(utf8ToCp1252(utf8), byte) << "byte " << int(c.byte);
    }
    EXPECT_EQ(utf8ToCp1252("Valoraci\xC3\xB3n de cafe\xC3\xADna"), "Valoraci\xF3n de cafe\xEDna");
}

TEST(Cp1252, RefusesWhatTheCodePageCannotHoldAndMalformedText)
{
    for (const char* text : {
             "\xCE\xB1",             // α
             "\xF0\x9F\x98\x80",     // 😀
             "caf\xC3\xA9 \xCE\xB1", // one foreign character spoils the whole text
             "\xC2\x80",             // U+0080: its byte number is the euro sign
             "\xC2\x9F",             // U+009F: likewise Ÿ
             "\xC3",                 // truncated sequence
             "\xC3\x28",             // bad continuation byte
             "\xC0\xA9",             // overlong ©
             "\xED\xA0\x80",         // surrogate
             "\xF4\x90\x80\x80",     // beyond U+10FFFF
             "\xE9",                 // a raw Windows-1252 byte is not UTF-8
             "\xFF",
         })
        EXPECT_EQ(utf8ToCp1252(text), std::nullopt) << text;
}

TEST(Cp1252, TellsWellFormedUtf8)
{
    for (const char* text : {"", "ASCII only", "M\xC3\xA9todo", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF"})
        EXPECT_TRUE(isValidUtf8(text)) << text;
    for (const char* text : {
             "M\xE9todo", // Windows-1252 é
             "Pe\xF1"
             "a",                // Windows-1252 ñ
             "5\xBA",            // Windows-1252 º
             "\xC3",             // truncated sequence
             "\xC3\x28",         // bad continuation byte
             "\xC0\xA9",         // overlong ©
             "\xED\xA0\x80",     // surrogate
             "\xF4\x90\x80\x80", // beyond U+10FFFF
         })
        EXPECT_FALSE(isValidUtf8(text)) << text;
}
