#include "core/errors.h"

namespace limdet {

namespace {
const char* faultText(FloatingPointError::Kind kind)
{
    switch (kind) {
    case FloatingPointError::Kind::InvalidOperation:
        return "Invalid floating point operation";
    case FloatingPointError::Kind::DivisionByZero:
        return "Floating point division by zero";
    case FloatingPointError::Kind::Overflow:
        return "Floating point overflow";
    }
    return "Invalid floating point operation";
}
} // namespace

FloatingPointError::FloatingPointError(Kind kind, int line)
    : std::runtime_error(faultText(kind)), kind_(kind), line_(line)
{
}

std::string errorBoxText(const std::string& message)
{
    if (!message.empty() && message.back() == '.')
        return message;
    return message + ".";
}

} // namespace limdet
