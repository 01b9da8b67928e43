// The window's side of the engine. The engine (CRobot) runs under its
// runner on a worker thread; the window never touches it directly. It posts
// work that runs on the engine's thread between two pumps, and it hears the
// engine's host calls as Qt signals delivered on the GUI thread.
//
// Before StartThread() nothing runs besides the GUI thread, so the window
// may read the settings directly then (the pages fill themselves from them).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace corvane {
class CRobot;
class CRunner;
}  // namespace corvane
class CWindowHost;

class CEngineLink : public QObject {
  Q_OBJECT

 public:
  // Constructs the engine in `directory` (its settings load here).
  explicit CEngineLink(const std::string& directory, QObject* parent = nullptr);
  // Quits the runner (which stops the bot and saves) and joins its thread.
  ~CEngineLink() override;

  // Only before StartThread(), or from work running on the engine's thread.
  corvane::CRobot& Robot() { return *robot_; }
  bool ThreadStarted() const { return thread_.joinable(); }

  // Starts the runner on its own thread (and so the autostart countdown).
  void StartThread();
  // Quits the runner once the work posted before has run, and waits for it:
  // the bot stops, the settings are saved.
  void Shutdown();
  // The same without waiting: a start under way gives up after the step it
  // waits on, and engineStopped() follows once the bot has stopped and the
  // settings are saved (at once when the thread never started).
  void RequestShutdown();

  // Runs `work` on the engine's thread between two pumps. Before the thread
  // starts, it runs at once.
  void Post(std::function<void(corvane::CRobot&)> work);

  // Runs `work` on the engine's thread and hands its result to `done` on
  // the GUI thread, unless `context` is gone by then.
  template <class Result>
  void Query(std::function<Result(corvane::CRobot&)> work, QObject* context,
             std::function<void(Result)> done) {
    // The guard is only ever looked at on the GUI thread, which is where
    // `context` may go away. The answer goes by way of the link, which
    // outlives the engine's thread (its destructor joins it).
    QPointer<QObject> guard(context);
    Post([this, work = std::move(work), done = std::move(done),
          guard = std::move(guard)](corvane::CRobot& robot) mutable {
      auto result = std::make_shared<Result>(work(robot));
      QMetaObject::invokeMethod(
          this,
          [guard = std::move(guard), done = std::move(done), result] {
            if (guard) done(std::move(*result));
          },
          Qt::QueuedConnection);
    });
  }

  // Runs `work` on the engine's thread, then `read` on the GUI thread while
  // the engine's thread waits for it, so that `read` may look at the engine
  // (the pages load from its settings). Dropped when `context` is gone or
  // the link shuts down meanwhile.
  void ReadAfter(std::function<void(corvane::CRobot&)> work, QObject* context,
                 std::function<void(const corvane::CRobot&)> read);

  // The settings file holds an edit made outside since it was loaded.
  // Safe on the GUI thread while the engine runs.
  bool SettingsChangedOutside() const;

  // Starts the bot; `started` hears on the GUI thread whether it did.
  void StartBot(std::function<void(bool)> started = {});
  // Stops the bot; a start under way gives up as soon as the step it waits
  // on (a login or world entry, up to the library's 10 s) returns.
  void StopBot();

 signals:
  // The engine's host calls, on the GUI thread.
  void errorLine(const QString& line);
  void errorMessageBox(const QString& line);
  void clearErrorLog();
  void statusText(const QString& text);
  void midiStatusText(const QString& text);
  void runningStateChanged(bool running);
  void userLogLine(const QString& line);
  void dictionaryChanged();
  void dataChanged();
  void quitRequested();
  void secureAreaChanged(bool active);
  void propertyStatusText(const QString& text);
  void propertyChanged();
  void midiObjectCount(int count);
  // A start began or ended (autostart included).
  void startUnderWay(bool underWay);
  // After RequestShutdown(): the runner has stopped the bot and saved.
  void engineStopped();

 private:
  friend class CWindowHost;
  // Joins the runner's thread once it has ended by itself.
  void FinishShutdown();

  // Read by the engine's thread between the steps of a start.
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> shutdownRequested_{false};
  // Each member uses the ones before it, so they go in reverse order: the
  // runner before its parts, the engine (which leaves the library and saves
  // once more) before its host.
  std::unique_ptr<CWindowHost> host_;
  std::unique_ptr<corvane::CRobot> robot_;
  std::unique_ptr<class CRunnerParts> parts_;
  std::unique_ptr<corvane::CRunner> runner_;
  std::thread thread_;
};
