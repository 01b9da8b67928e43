#include "ui/engine_link.h"

#include <type_traits>

#include "engine/robot.h"
#include "engine/runner.h"

// The engine's host: every call is re-posted to the GUI thread as a signal
// of the link. Texts are taken as UTF-8.
class CWindowHost : public CRobotHost {
 public:
  explicit CWindowHost(CEngineLink& link) : link_(link) {}

  void ErrorLine(const std::string& line) override { Emit(&CEngineLink::errorLine, line); }
  void ErrorMessageBox(const std::string& line) override {
    Emit(&CEngineLink::errorMessageBox, line);
  }
  void ClearErrorLog() override { Emit(&CEngineLink::clearErrorLog); }
  void StatusText(const std::string& text) override { Emit(&CEngineLink::statusText, text); }
  void MidiStatusText(const std::string& text) override {
    Emit(&CEngineLink::midiStatusText, text);
  }
  void RunningStateChanged(bool running) override {
    Emit(&CEngineLink::runningStateChanged, running);
  }
  void UserLogLine(const std::string& line) override { Emit(&CEngineLink::userLogLine, line); }
  void DictionaryChanged() override { Emit(&CEngineLink::dictionaryChanged); }
  void DataChanged() override { Emit(&CEngineLink::dataChanged); }
  void QuitRequested() override { Emit(&CEngineLink::quitRequested); }
  void SecureAreaChanged(bool active) override { Emit(&CEngineLink::secureAreaChanged, active); }
  void PropertyStatusText(const std::string& text) override {
    Emit(&CEngineLink::propertyStatusText, text);
  }
  void PropertyChanged() override { Emit(&CEngineLink::propertyChanged); }
  void MidiObjectCount(int count) override { Emit(&CEngineLink::midiObjectCount, count); }

 private:
  // The values travel by copy: the engine's own may be gone by delivery.
  template <class... Params>
  void Emit(void (CEngineLink::*signal)(Params...), std::decay_t<Params>... values) {
    QMetaObject::invokeMethod(
        &link_, [l = &link_, signal, values...] { emit(l->*signal)(values...); },
        Qt::QueuedConnection);
  }
  void Emit(void (CEngineLink::*signal)(const QString&), const std::string& text) {
    Emit(signal, QString::fromStdString(text));
  }

  CEngineLink& link_;
};

// What the runner needs besides the engine.
class CRunnerParts {
 public:
  explicit CRunnerParts(corvane::CRobot& robot) : driver(robot, /*alwaysStart=*/false) {}
  corvane::CRobotDriver driver;
  corvane::CLibraryPump pump;
};

CEngineLink::CEngineLink(const std::string& directory, QObject* parent)
    : QObject(parent),
      host_(std::make_unique<CWindowHost>(*this)),
      robot_(std::make_unique<corvane::CRobot>(directory, *host_)),
      parts_(std::make_unique<CRunnerParts>(*robot_)),
      runner_(std::make_unique<corvane::CRunner>(parts_->driver, parts_->pump)) {}

// The members then go in reverse order of their declaration.
CEngineLink::~CEngineLink() { Shutdown(); }

void CEngineLink::StartThread() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { runner_->Run(); });
}

void CEngineLink::Shutdown() {
  if (!thread_.joinable()) return;
  // Quit behind the work posted so far (the pages' values when the window
  // closes), which a quit flag set at once would drop.
  corvane::CRunner* runner = runner_.get();
  runner_->Post([runner] { runner->RequestQuit(); });
  thread_.join();
}

void CEngineLink::Post(std::function<void(corvane::CRobot&)> work) {
  if (!thread_.joinable()) {
    work(*robot_);
    return;
  }
  corvane::CRobot* robot = robot_.get();
  runner_->Post([robot, work = std::move(work)] { work(*robot); });
}

void CEngineLink::StartBot(std::function<void(bool)> started) {
  // A running bot restarts.
  Query<bool>([](corvane::CRobot& robot) { return robot.Start(); }, this,
              [started = std::move(started)](bool ok) {
                if (started) started(ok);
              });
}

void CEngineLink::StopBot() {
  Post([](corvane::CRobot& robot) { robot.Stop(); });
}
