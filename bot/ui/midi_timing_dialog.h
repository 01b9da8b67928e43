// The midi timing dialog: downloads each midi file of a working copy of the
// midi list in turn, reads its playing time and stores it in whole seconds.
// A half-second timer drives the run the way the owner sees it: find the
// next entry without a time, download it, measure it, go on.
//
// Downloads go through Qt's asynchronous network access on the window's
// thread into a private temporary file, which is removed on success, on
// failure and on cancel. A reply with an HTTP status of 400 or more, an
// address that is not http or https, or a file beyond the size cap fails
// the entry with a reason in its "Status" column, and so does a transfer
// that brings no data for kTransferTimeoutMs or more than kMaxRedirects
// redirections.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTemporaryFile>
#include <memory>

#include "config/midi_list.h"

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QTimer;
class QTreeWidget;

class CTimingDlg : public QDialog {
  Q_OBJECT

 public:
  // Larger downloads are not midi files worth playing.
  static constexpr qint64 kMaxDownloadBytes = 4 * 1024 * 1024;
  static constexpr int kTimerMs = 500;
  // A server that stops sending holds no row for long.
  static constexpr int kTransferTimeoutMs = 30000;
  static constexpr int kMaxRedirects = 5;

  explicit CTimingDlg(const CIniMidiList& list, QWidget* parent = nullptr);
  ~CTimingDlg() override;

  // The list with the times measured so far (OK keeps it).
  const CIniMidiList& List() const { return list_; }
  QTreeWidget* Rows() const { return rows_; }
  QString StatusLine() const;
  QPushButton* OkButton() const { return ok_; }
  bool Running() const { return state_ != State::kIdle; }

  // For downloads started from now on (tests shorten it).
  void SetTransferTimeout(int milliseconds) { transferTimeoutMs_ = milliseconds; }

  void GetAllTimes();
  void GetUnsetTimes();
  // Cancel and the close box: the download is aborted first, and the
  // dialog closes once no transfer runs.
  void reject() override;


 private:
  enum class State { kIdle, kLooking, kDownloading };

  void OnTimer();
  void StartNext();
  void StartDownload(CMidiMember* entry);
  void FinishDownload();
  void Fail(const QString& reason);
  void Refill();
  void SetStatus(const QString& text);

  CIniMidiList list_;
  State state_ = State::kIdle;
  bool abort_ = false;
  bool transferDone_ = true;
  CMidiMember* entry_ = nullptr;
  std::unique_ptr<QTemporaryFile> file_;
  QString failure_;
  qint64 received_ = 0;
  qint64 expected_ = 0;
  int transferTimeoutMs_ = kTransferTimeoutMs;

  QNetworkAccessManager* network_;
  QPointer<QNetworkReply> reply_;
  QTimer* timer_;
  QTreeWidget* rows_;
  QLabel* status_;
  QPushButton *getAll_, *getUnset_, *ok_, *cancel_;
};
