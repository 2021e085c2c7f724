// The decimal separator of the system's regional settings, read without
// the window toolkit so that limdet-calc and the desktop program agree.
#pragma once

#include <string>

namespace limdet {

// The decimal point of the C library's numeric locale named by the
// environment (LC_ALL, then LC_NUMERIC, then LANG), as UTF-8. A locale that
// is not installed on the system reads as the C locale, ".", exactly as
// every other program of the system then reads numbers. The program's own
// locale is left as it is.
std::string regionalDecimalSeparatorOfSystem();

} // namespace limdet
