#include "ui/engine_link.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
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
  void StartUnderWay(bool underWay) override { Emit(&CEngineLink::startUnderWay, underWay); }
  bool StopRequested() const override {
    return link_.stopRequested_.load(std::memory_order_acquire);
  }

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
  thread_ = std::thread([this] {
    runner_->Run();
    // The link outlives the thread (its destructor joins it), and a queued
    // call to a destroyed link is dropped.
    QMetaObject::invokeMethod(this, &CEngineLink::FinishShutdown, Qt::QueuedConnection);
  });
}

void CEngineLink::Shutdown() {
  if (!thread_.joinable()) return;
  RequestShutdown();
  thread_.join();
}

void CEngineLink::RequestShutdown() {
  stopRequested_.store(true, std::memory_order_release);
  if (!thread_.joinable()) {
    QMetaObject::invokeMethod(this, &CEngineLink::engineStopped, Qt::QueuedConnection);
    return;
  }
  if (shutdownRequested_.exchange(true)) return;
  // Quit behind the work posted so far (the pages' values when the window
  // closes), which a quit flag set at once would drop.
  corvane::CRunner* runner = runner_.get();
  runner_->Post([runner] { runner->RequestQuit(); });
}

void CEngineLink::FinishShutdown() {
  if (!thread_.joinable()) return;
  thread_.join();
  emit engineStopped();
}

void CEngineLink::Post(std::function<void(corvane::CRobot&)> work) {
  if (!thread_.joinable()) {
    work(*robot_);
    return;
  }
  corvane::CRobot* robot = robot_.get();
  runner_->Post([robot, work = std::move(work)] { work(*robot); });
}

void CEngineLink::ReadAfter(std::function<void(corvane::CRobot&)> work, QObject* context,
                            std::function<void(const corvane::CRobot&)> read) {
  if (!thread_.joinable()) {
    work(*robot_);
    if (context) read(*robot_);
    return;
  }
  // The engine's thread waits until the GUI thread has read, or until the
  // link shuts down (the GUI thread may then be waiting for the engine).
  struct Handover {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = true;
    bool read = false;
  };
  QPointer<QObject> guard(context);
  Post([this, work = std::move(work), read = std::move(read),
        guard = std::move(guard)](corvane::CRobot& robot) mutable {
    work(robot);
    auto handover = std::make_shared<Handover>();
    QMetaObject::invokeMethod(
        this,
        [handover, read = std::move(read), guard = std::move(guard), &robot] {
          std::lock_guard<std::mutex> lock(handover->mutex);
          if (handover->open && guard) read(robot);
          handover->read = true;
          handover->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(handover->mutex);
    while (!handover->read) {
      if (shutdownRequested_.load()) {
        handover->open = false;
        break;
      }
      handover->cv.wait_for(lock, std::chrono::milliseconds(50));
    }
  });
}

bool CEngineLink::SettingsChangedOutside() const { return robot_->Ini().ChangedOutside(); }

void CEngineLink::StartBot(std::function<void(bool)> started) {
  // A running bot restarts.
  Query<bool>([](corvane::CRobot& robot) { return robot.Start(); }, this,
              [started = std::move(started)](bool ok) {
                if (started) started(ok);
              });
}

void CEngineLink::StopBot() {
  // Heard at once by a start that is waiting; the stop itself runs after it.
  stopRequested_.store(true, std::memory_order_release);
  Post([this](corvane::CRobot& robot) {
    robot.Stop();
    if (!shutdownRequested_) stopRequested_.store(false, std::memory_order_release);
  });
}
