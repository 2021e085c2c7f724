// Error kinds raised by the core. Every message is the text the analyst sees
// (the error box adds a final full stop when the text lacks one).
#pragma once

#include <stdexcept>
#include <string>

namespace limdet {

// A typed text that does not convert to the number a command needs.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Invalid operation, division by zero or overflow inside the calculation.
class FloatingPointError : public std::runtime_error {
public:
    enum class Kind { InvalidOperation, DivisionByZero, Overflow };
    FloatingPointError(Kind kind, int line);
    Kind kind() const { return kind_; }
    // Line of the statistics step (1..23) that faulted; 0 while summing the data.
    int line() const { return line_; }

private:
    Kind kind_;
    int line_;
};

// A study the program refuses to compute, store or read, with a Spanish message.
class StudyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of the application's error box: the message with a full stop
// added when it does not already end in one.
std::string errorBoxText(const std::string& message);

} // namespace limdet
