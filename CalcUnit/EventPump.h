#pragma once
// What the window logic needs of the application object: a way to let waiting
// events run between simulation runs, and the quit request that closing the
// window queues. TApplication implements it over the Qt event loop; tests use
// a scripted pump.

namespace quorvan {

class TEventPump {
public:
  virtual ~TEventPump() = default;

  // Handles every event that is waiting, then returns; never waits for one.
  virtual void PumpPendingEvents() = 0;
  // Queues a quit request behind the events already waiting; nothing happens
  // at once.
  virtual void RequestQuit() = 0;
  // Set once a quit request has been taken from the queue; never cleared.
  [[nodiscard]] virtual bool QuitRequested() const = 0;

protected:
  TEventPump() = default;
  TEventPump(const TEventPump&) = default;
  TEventPump& operator=(const TEventPump&) = default;
};

}  // namespace quorvan
