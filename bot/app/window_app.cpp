/*
 * Opens the Qt window over the engine and turns each request to end the process into an ordinary
 * close of that window. A fatal Qt message before the application exists becomes a hint to use
 * --headless. SIGINT and SIGTERM write a byte into a pipe; a socket notifier in the event loop
 * reads it and closes the window. The window's closed signal then quits the application. With a
 * screenshot directory a tour runs, and any failure in it makes the exit status 1.
 */
#include "app/window_app.h"

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>

#include "ui/engine_link.h"
#include "ui/main_window.h"
#include "ui/screenshot_tour.h"

namespace {

// Becomes true once QApplication is constructed; from then on fatal messages go to the previously
// installed handler.
bool g_appUp = false;
QtMessageHandler g_previousHandler = nullptr;

// Qt ends the process when no platform can be opened; say what to do instead.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && !g_appUp) {
    std::fprintf(stderr,
                 "corvane: cannot open a window (%s)\n"
                 "corvane: run \"corvane --headless\" to keep the bot running without one\n",
                 message.toLocal8Bit().constData());
    std::fflush(stderr);
    _exit(1);
  }
  if (g_previousHandler) g_previousHandler(type, context, message);
}

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // Any chosen platform counts as a display, even one that needs none.
  if (platform && *platform) return true;  // the caller chose one (offscreen, say)
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// SIGINT and SIGTERM close the window the ordinary way (pages stored, saved).
int g_signalPipe[2] = {-1, -1};
// Only writes one byte; closing the window is left to the event loop.
void OnSignal(int) {
  char c = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

}  // namespace

int RunWindow(int argc, char** argv, const std::string& directory, const std::string& screenshots) {
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "corvane: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
                 "not set)\n"
                 "corvane: run \"corvane --headless\" to keep the bot running without one\n");
    return 1;
  }
  signal(SIGPIPE, SIG_IGN);
  g_previousHandler = qInstallMessageHandler(OnQtMessage);
  QApplication app(argc, argv);
  g_appUp = true;
  QApplication::setApplicationName("Corvane");
  // Quitting comes only from the window's closed signal, not from the last visible window going
  // away.
  QApplication::setQuitOnLastWindowClosed(false);

  CEngineLink link(directory);
  CCorvaneDlg window(link);
  // Queued so that quit runs after the close has finished its own handling.
  QObject::connect(&window, &CCorvaneDlg::closed, &app, &QApplication::quit, Qt::QueuedConnection);

  // If the pipe cannot be made, no handlers are installed and the signals keep their default
  // action.
  if (::pipe(g_signalPipe) == 0) {
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
      char c;
      [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
      window.close();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
  }

  CScreenshotTour* tour = nullptr;
  if (!screenshots.empty()) {
    tour = new CScreenshotTour(window, QString::fromStdString(screenshots), &window);
    tour->Begin();
  }
  window.show();
  const int rc = app.exec();
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  if (tour && tour->Failures() > 0) return 1;
  return rc;
}
