#include "app/Application.h"

#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <string>

#include "CalcUnit/MainIcon.h"
#include "simulation/ErrorText.h"
#include "simulation/ExtendedArithmetic.h"

namespace quorvan {
namespace {

QEvent::Type QuitRequestEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), applicationTitle_(QStringLiteral("Quorvan")) {
  // No display name: Qt would append it to every window title.
  setApplicationName(applicationTitle_);
  setDesktopFileName(QStringLiteral(QUORVAN_APP_ID));
  setWindowIcon(MainIcon());
  // Closing the window only queues a quit; the window stays until the end.
  setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() = default;

void TApplication::PumpPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::RequestQuit() { QCoreApplication::postEvent(this, new QEvent(QuitRequestEventType())); }

void TApplication::EndSession() {
  quitRequested_ = true;
  // An error box still waiting for OK would hold the program open past the
  // end of the session; it is dismissed as if OK had been pressed.
  if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  QuitOutsideHandlers();
}

bool TApplication::event(QEvent* event) {
  if (event->type() == QuitRequestEventType()) {
    quitRequested_ = true;
    QuitOutsideHandlers();
    return true;
  }
  return QApplication::event(event);
}

void TApplication::QuitOutsideHandlers() {
  if (handlerDepth_ == 0) EndEventLoop();
}

void TApplication::EndEventLoop() { QCoreApplication::exit(0); }

bool TApplication::RunGuarded(const std::function<void()>& handler) noexcept {
  ++handlerDepth_;
  bool completed = false;
  try {
    handler();
    completed = true;
  } catch (const Exception& error) {
    ReportError(error);
  } catch (...) {
    ReportError(Exception(std::string()));
  }
  --handlerDepth_;
  if (handlerDepth_ == 0 && quitRequested_) EndEventLoop();
  return completed;
}

void TApplication::ReportError(const Exception& error) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focused = QApplication::focusWidget();

  const std::string text = ErrorReportText(error.Message());
  // The message may quote a field's text; it is never read as markup.
  QMessageBox box(QMessageBox::Critical, applicationTitle_,
                  QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok,
                  active.data());
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();

  if (active) active->activateWindow();
  if (focused) focused->setFocus(Qt::OtherFocusReason);
  SetUpFloatingPointEnvironment();
}

}  // namespace quorvan
