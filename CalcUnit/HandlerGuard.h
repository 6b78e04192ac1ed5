#pragma once
// What the Qt form needs of the application object besides the event pump:
// a guard around every handler the toolkit calls, so that no exception ever
// crosses a Qt frame. TApplication implements it with its error box; the
// form never reaches the application itself.

#include <functional>

namespace quorvan {

class THandlerGuard {
public:
  virtual ~THandlerGuard() = default;

  // Runs one handler; an error that escapes it is reported in the one error
  // box, a foreign one as an error without a message. True when the handler
  // completed.
  virtual bool RunGuarded(const std::function<void()>& handler) noexcept = 0;

protected:
  THandlerGuard() = default;
  THandlerGuard(const THandlerGuard&) = default;
  THandlerGuard& operator=(const THandlerGuard&) = default;
};

}  // namespace quorvan
