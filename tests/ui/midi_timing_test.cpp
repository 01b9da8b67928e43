/*
 * Tests the MIDI timing dialog against a loopback HTTP server, started from a Python script over a
 * temporary folder of MIDI files built in SetUp. SetUp also reads the server's port from its first
 * output line and points TMPDIR at a second temporary folder, so each test can check that no files
 * are left in it. Each test fills a CIniMidiList, builds a CTimingDlg on it, starts GetUnsetTimes
 * or GetAllTimes, and polls the row statuses until Running() is false. It then compares the times
 * in dialog.List() with the expected ones. TearDown restores TMPDIR and kills the server.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "config/midi_file_builder.h"
#include "program_paths.h"
#include "ui/midi_timing_dialog.h"
#include "ui/ui_fixture.h"

namespace {

using namespace midi_test;

// The bytes go through a std::string unchanged, so any byte value reaches the file as built.
void Save(const std::string& path, const Bytes& bytes) {
  ui_test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A loopback HTTP server over a folder of crafted midi files.
class MidiTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    // 480 ticks per quarter note at 120 bpm: 960 ticks a second.
    Save(files.File("95s.mid"), File(0, 480, {Track().Note(0, 95 * 960).End(0)}));
    // 959 ticks is one tick short of a second at 960 ticks a second; the first test expects this
    // file to end with time 0 and a failure status.
    Save(files.File("short.mid"), File(0, 480, {Track().Note(0, 959).End(0)}));
    // A tempo of 1000000 microseconds per quarter note is 60 bpm, so 480 ticks last a second and
    // 480 * 30 ticks last 30 s, the expected time.
    Save(files.File("tempo.mid"),
         File(1, 480, {Track().Tempo(0, 1000000).End(0), Track().Note(0, 480 * 30).End(0)}));
    Bytes cut = File(0, 480, {Track().Note(0, 960).End(0)});
    // Dropping the last five bytes cuts off the end of the track, so the file is not a whole MIDI
    // file.
    cut.resize(cut.size() - 5);
    Save(files.File("truncated.mid"), cut);
    // These bytes are not a MIDI header, so measuring this file must fail.
    Save(files.File("text.mid"), Bytes{'<', 'h', 't', 'm', 'l', '>'});

    server.start("python3", {QString::fromStdString(std::string(kTestsSourceDir) + "/ui/midi_http_server.py"),
                             QString::fromStdString(files.Path())});
    // The script's first output line is its port, so the test waits up to 10 s for that line
    // before going on.
    ASSERT_TRUE(server.waitForReadyRead(10000));
    port = QString::fromUtf8(server.readLine()).trimmed().toInt();
    ASSERT_GT(port, 0);
    // TMPDIR is saved here so TearDown can put back the old value, or unset it if it had none.
    hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(temp.Path()));
  }
  void TearDown() override {
    if (hadTemp) qputenv("TMPDIR", oldTemp);
    else qunsetenv("TMPDIR");
    // The test waits for the killed process to finish, so it has ended before the next test starts
    // a new server.
    server.kill();
    server.waitForFinished();
  }

  std::string Url(const std::string& name) {
    return "http://127.0.0.1:" + std::to_string(port) + "/" + name;
  }
  // Counts every entry in the temporary folder; the tests expect 0 after each run.
  int TempFiles() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(temp.Path()),
                                          std::filesystem::directory_iterator()));
  }
  // Gives (url, time) pairs in list order, so a whole list can be compared in one assertion.
  static std::vector<std::pair<std::string, int>> Times(const CIniMidiList& list) {
    std::vector<std::pair<std::string, int>> out;
    for (const CMidiMember& m : list.List()) out.emplace_back(m.url, m.time);
    return out;
  }

  ui_test::TempDir files, temp;
  QProcess server;
  QByteArray oldTemp;
  bool hadTemp = false;
  int port = 0;
};

// Unset entries are measured; failures show their reason during the run
// and count as unset afterwards; entries with a time keep it.
TEST_F(MidiTiming, MeasuresUnsetEntriesAndMarksFailures) {
  CIniMidiList list;
  list.Add(Url("95s.mid"), 0);
  list.Add(Url("tempo.mid"), 0);
  list.Add(Url("kept.mid"), 42);
  list.Add(Url("missing.mid"), 0);
  list.Add(Url("short.mid"), 0);
  list.Add(Url("truncated.mid"), 0);
  list.Add(Url("text.mid"), 0);
  list.Add("ftp://127.0.0.1/any.mid", 0);
  CTimingDlg dialog(list);
  ASSERT_TRUE(dialog.OkButton());
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  dialog.GetUnsetTimes();
  // OK would hand back entries still marked as failed.
  EXPECT_TRUE(dialog.Running());
  // OK stays disabled for the whole run and is enabled again once Running() is false.
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  QStringList failures;
  ASSERT_TRUE(ui_test::WaitFor(
      [&] {
        for (int i = 0; i < dialog.Rows()->topLevelItemCount(); ++i) {
          QString status = dialog.Rows()->topLevelItem(i)->text(2);
          // A failure status shows only during the run, so each distinct status other than "No
          // time set" is collected while polling.
          if (!status.isEmpty() && status != "No time set" && !failures.contains(status)) {
            failures << status;
          }
        }
        return !dialog.Running();
      },
      60000));
  EXPECT_EQ(Times(dialog.List()),
            (std::vector<std::pair<std::string, int>>{{Url("95s.mid"), 95},
                                                      {Url("tempo.mid"), 30},
                                                      {Url("kept.mid"), 42},
                                                      {Url("missing.mid"), 0},
                                                      {Url("short.mid"), 0},
                                                      {Url("truncated.mid"), 0},
                                                      {Url("text.mid"), 0},
                                                      {"ftp://127.0.0.1/any.mid", 0}}));
  // Exactly one status names the 404 from missing.mid; the five distinct failures come from
  // missing, short, truncated, text and the ftp entry.
  EXPECT_TRUE(failures.filter("404").size() == 1) << failures.join(" | ").toStdString();
  EXPECT_EQ(failures.size(), 5) << failures.join(" | ").toStdString();
  EXPECT_EQ(dialog.StatusLine(), "");
  EXPECT_EQ(TempFiles(), 0);
  EXPECT_TRUE(dialog.OkButton()->isEnabled());

  // Get All Times measures every entry again.
  dialog.GetAllTimes();
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  ASSERT_TRUE(ui_test::WaitFor([&] { return !dialog.Running(); }, 60000));
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  // GetAllTimes measures 95s.mid again and gets 95 s.
  EXPECT_EQ(dialog.List().List().begin()->time, 95);
  EXPECT_EQ(std::next(dialog.List().List().begin(), 2)->time, 0);  // kept.mid is not there
}

TEST_F(MidiTiming, CancelStopsTheDownloadAndKeepsNothing) {
  CIniMidiList list;
  list.Add(Url("slow.mid"), 0);
  CTimingDlg dialog(list);
  dialog.show();
  dialog.GetUnsetTimes();
  // The test waits until the download has started, so reject() cancels a transfer that is still
  // running.
  ASSERT_TRUE(ui_test::WaitFor([&] { return dialog.StatusLine().startsWith("Downloading"); }));
  dialog.reject();
  // reject() does not close the dialog at once: the status reads "aborting..." until the transfer
  // stops.
  EXPECT_EQ(dialog.StatusLine(), "aborting...");
  ASSERT_TRUE(ui_test::WaitFor([&] { return dialog.result() == QDialog::Rejected && !dialog.isVisible(); }));
  EXPECT_EQ(TempFiles(), 0);
}

TEST_F(MidiTiming, AnOversizedDownloadFails) {
  CIniMidiList list;
  list.Add(Url("endless.mid"), 0);
  CTimingDlg dialog(list);
  dialog.GetUnsetTimes();
  QString reason;
  ASSERT_TRUE(ui_test::WaitFor(
      [&] {
        QString s = dialog.Rows()->topLevelItem(0)->text(2);
        if (s.startsWith("File too large")) reason = s;
        return !dialog.Running();
      },
      60000));
  EXPECT_FALSE(reason.isEmpty());
  // A failed download leaves the entry's time at 0.
  EXPECT_EQ(dialog.List().List().begin()->time, 0);
  EXPECT_EQ(TempFiles(), 0);
}

// A server that never answers holds the row only for the transfer
// timeout, which the row then names; redirections count up to the limit.
TEST_F(MidiTiming, SilentServersTimeOutAndRedirectionsAreBounded) {
  EXPECT_EQ(CTimingDlg::kTransferTimeoutMs, 30000);
  EXPECT_EQ(CTimingDlg::kMaxRedirects, 5);
  CIniMidiList list;
  list.Add(Url("silent.mid"), 0);
  // Five redirections are within kMaxRedirects and this entry gets 95 s; the next entry has six
  // and fails.
  list.Add(Url("hop/5/95s.mid"), 0);
  list.Add(Url("hop/6/95s.mid"), 0);
  CTimingDlg dialog(list);
  // A 1.5 s timeout instead of the 30000 ms default lets the 30 s wait below finish, and the row's
  // status names 1.5 s.
  dialog.SetTransferTimeout(1500);
  dialog.GetUnsetTimes();
  QStringList statuses;
  ASSERT_TRUE(ui_test::WaitFor(
      [&] {
        for (int i = 0; i < dialog.Rows()->topLevelItemCount(); ++i) {
          QString status = dialog.Rows()->topLevelItem(i)->text(2);
          if (!status.isEmpty() && status != "No time set" && !statuses.contains(status)) {
            statuses << status;
          }
        }
        return !dialog.Running();
      },
      30000))
      << "the silent server held the run";
  EXPECT_TRUE(statuses.contains("timed out: no data for 1.5 s")) << statuses.join(" | ").toStdString();
  EXPECT_TRUE(statuses.contains("more than 5 redirections")) << statuses.join(" | ").toStdString();
  EXPECT_EQ(Times(dialog.List()), (std::vector<std::pair<std::string, int>>{{Url("silent.mid"), 0},
                                                                           {Url("hop/5/95s.mid"), 95},
                                                                           {Url("hop/6/95s.mid"), 0}}));
  EXPECT_EQ(TempFiles(), 0);
}

}  // namespace
