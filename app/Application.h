#pragma once
// The one application object: the Qt event loop, the event pump that keeps
// the window alive between simulation runs, the quit request, and the error
// box. Every handler the toolkit calls runs through RunGuarded, so no
// exception ever crosses a Qt frame: what escapes a handler is shown here and
// the loop or the pump goes on with the next event.

#include <QApplication>
#include <QString>

#include <functional>

#include "CalcUnit/EventPump.h"
#include "CalcUnit/HandlerGuard.h"
#include "simulation/Exception.h"

class QEvent;

namespace quorvan {

class TApplication final : public QApplication, public TEventPump, public THandlerGuard {
public:
  // Qt keeps a reference to argc for the life of the application.
  TApplication(int& argc, char** argv);
  ~TApplication() override;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // "Quorvan": the title of every error box; the window's caption is the
  // window's own business and never carries it.
  [[nodiscard]] const QString& ApplicationTitle() const { return applicationTitle_; }

  void PumpPendingEvents() override;
  void RequestQuit() override;
  [[nodiscard]] bool QuitRequested() const override { return quitRequested_; }

  // Log-off, shutdown or a termination signal: an open error box is
  // dismissed and the program ends as soon as the handler in progress has
  // returned, without a close of the window.
  void EndSession();

  // Shows the error box and returns once the user has dismissed it; the
  // floating-point environment is then set up afresh.
  void ReportError(const Exception& error);

  // Runs one handler; an error that escapes it is reported, a foreign one as
  // an error without a message. True when the handler completed. Once the
  // outermost handler has returned, a quit taken meanwhile ends the loop.
  bool RunGuarded(const std::function<void()>& handler) noexcept override;

protected:
  bool event(QEvent* event) override;

private:
  // Ends the loop only outside every handler: a simulation that took the quit
  // in its pump runs on, and error boxes still open until it has finished.
  void QuitOutsideHandlers();
  static void EndEventLoop();

  QString applicationTitle_;
  bool quitRequested_ = false;
  int handlerDepth_ = 0;
};

}  // namespace quorvan
