#include "core/regional_separator.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace limdet {

namespace {

// One well-formed UTF-8 character, as a separator must be.
bool isOneUtf8Character(const std::string& s)
{
    if (s.empty())
        return false;
    const auto lead = static_cast<unsigned char>(s[0]);
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF8 ? 0
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC2 ? 2
                                              : 0;
    if (length == 0 || s.size() != length)
        return false;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return false;
    return true;
}

} // namespace

std::string regionalDecimalSeparatorOfSystem()
{
    // A locale object of its own instead of setlocale(), which would change
    // how the whole program prints numbers.
    const locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (numeric == static_cast<locale_t>(0))
        return ".";
    std::string separator = nl_langinfo_l(RADIXCHAR, numeric);
    freelocale(numeric);
    // A locale of an 8-bit code page may give a byte that is no UTF-8 text.
    return isOneUtf8Character(separator) ? separator : ".";
}

} // namespace limdet
