#pragma once
// The error family of the whole program. Every error carries the text the user
// sees; nothing in Quorvan returns error codes.

#include <stdexcept>
#include <string>

namespace quorvan {

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message), message_(message) {}
  // The whole text, also when it holds a NUL (what() would stop there).
  [[nodiscard]] const std::string& Message() const { return message_; }

private:
  std::string message_;
};

// A field text that is not a signed 32-bit integer.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// Floating-point faults. They are raised by explicit tests before the faulting
// result is stored, never by hardware traps.
class EMathError : public Exception {
public:
  using Exception::Exception;
};

class EZeroDivide : public EMathError {
public:
  EZeroDivide() : EMathError("Floating point division by zero") {}
};

class EInvalidOp : public EMathError {
public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
};

class EOverflow : public EMathError {
public:
  EOverflow() : EMathError("Floating point overflow") {}
};

}  // namespace quorvan
