// Windows-1252, the code page of the study files. Every byte value maps to
// one character and back; the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same
// number, as Windows itself maps them.
#pragma once

#include <optional>
#include <string>

namespace limdet {

// Bytes in Windows-1252 to UTF-8 text.
std::string cp1252ToUtf8(const std::string& bytes);

// UTF-8 text to Windows-1252 bytes; nothing when the text holds a character
// the code page cannot hold (or is not valid UTF-8).
std::optional<std::string> utf8ToCp1252(const std::string& text);

// Whether the bytes are well-formed UTF-8: no truncated or overlong
// sequence, surrogate or value beyond U+10FFFF.
bool isValidUtf8(const std::string& bytes);
bool isValidUtf8(const char* bytes, std::size_t size);

} // namespace limdet
