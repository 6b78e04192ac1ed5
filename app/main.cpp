// The entry point: the floating-point environment, the application object,
// the main window, the event loop; exit code 0 on every path once the window
// could be shown.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <QSessionManager>

#include "CalcUnit/MainForm.h"
#include "app/Application.h"
#include "app/TerminationNotice.h"
#include "simulation/ExtendedArithmetic.h"

namespace {

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Without a display Qt aborts with advice that does not apply; a platform
// chosen by name (offscreen, vnc, ...) is left to Qt.
bool DisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string_view chosen = platform != nullptr ? platform : "";
  if (chosen.starts_with("xcb")) return IsSet("DISPLAY");
  if (chosen.starts_with("wayland")) return IsSet("WAYLAND_DISPLAY");
  if (!chosen.empty()) return true;
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fputs(
        "quorvan: the window needs a graphical display, and none is set (DISPLAY or WAYLAND_DISPLAY).\n"
        "quorvan-sim runs the same simulation without one; see quorvan-sim --help.\n",
        stderr);
    return EXIT_FAILURE;
  }
  quorvan::SetUpFloatingPointEnvironment();

  // The program takes no options: Qt sees the program name alone.
  char defaultName[] = "quorvan";
  char* qtArguments[] = {argc > 0 && argv[0] != nullptr ? argv[0] : defaultName, nullptr};
  int qtArgumentCount = 1;
  quorvan::TApplication application(qtArgumentCount, qtArguments);

  std::unique_ptr<quorvan::TMainForm> mainForm;
  const auto endSession = [&application, &mainForm] {
    application.RunGuarded([&application, &mainForm] {
      // The inputs are saved as at a close before the program ends.
      if (mainForm) mainForm->SessionEnding();
      application.EndSession();
    });
  };
  std::unique_ptr<quorvan::TTerminationNotice> terminationNotice;

  const bool started = application.RunGuarded([&] {
    terminationNotice = std::make_unique<quorvan::TTerminationNotice>(endSession);
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [&endSession](QSessionManager&) { endSession(); });
#endif
    mainForm = std::make_unique<quorvan::TMainForm>(application, application);
    // Runs FormShow before the window becomes visible; an error there is
    // reported and the start goes on.
    mainForm->show();
  });
  if (started && !application.QuitRequested()) application.exec();
  return 0;
}
