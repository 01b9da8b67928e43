/*
 * Runs the timing dialog's state machine over its own copy of the midi list. GetAllTimes clears
 * every time, and GetUnsetTimes moves from idle to looking; after that, each timer tick starts the
 * download of the first member whose time is 0, reports progress, or evaluates a finished
 * transfer. Network callbacks only record bytes, failures and transferDone_, while FinishDownload,
 * called from the timer, measures the file, stores a time or a failure in the member and returns
 * to looking. Failed members hold -1 while a run lasts so they are skipped, and they are reset to
 * 0 once no unset member remains.
 */
#include "ui/midi_timing_dialog.h"

#include <QDir>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "config/midi_file_length.h"
#include "ui/help_ids.h"
#include "ui/elided_tips.h"

// The timer starts at once and keeps ticking while idle; OnTimer simply returns in that state.
CTimingDlg::CTimingDlg(const CIniMidiList& list, QWidget* parent)
    : QDialog(parent), list_(list), network_(new QNetworkAccessManager(this)), timer_(new QTimer(this)) {
  setWindowTitle(tr("Midi Timing"));
  help::SetDialogId(this, help::kMidiTimingDialog);
  auto* text = new QLabel(
      tr("This dialog finds out how long each midi file of the list plays: it downloads the "
         "file, reads its length and remembers it in seconds. Midi files with a time play for "
         "that time; the others play for the midi page's time interval."),
      this);
  text->setWordWrap(true);
  help::SetHelpId(text, 1212);

  rows_ = new QTreeWidget(this);
  ShowCutTextsAsTips(rows_);
  help::SetHelpId(rows_, 1094);
  rows_->setHeaderLabels({tr("URL"), tr("Time"), tr("Status")});
  rows_->setRootIsDecorated(false);
  rows_->setSelectionMode(QAbstractItemView::NoSelection);
  rows_->header()->setStretchLastSection(true);
  rows_->setColumnWidth(0, 360);
  rows_->setColumnWidth(1, 90);

  getAll_ = new QPushButton(tr("Get All Times"), this);
  help::SetHelpId(getAll_, 1216);
  getUnset_ = new QPushButton(tr("Get Unset Times"), this);
  help::SetHelpId(getUnset_, 1096);
  ok_ = new QPushButton(tr("OK"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  // No button gets the automatic default role, so Enter does not press OK or start a run.
  for (QPushButton* b : {getAll_, getUnset_, ok_, cancel_}) b->setAutoDefault(false);
  status_ = new QLabel(this);
  help::SetHelpId(status_, 1217);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(getAll_);
  buttons->addWidget(getUnset_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(rows_, 1);
  layout->addWidget(status_);
  layout->addLayout(buttons);
  resize(620, 360);

  connect(getAll_, &QPushButton::clicked, this, &CTimingDlg::GetAllTimes);
  connect(getUnset_, &QPushButton::clicked, this, &CTimingDlg::GetUnsetTimes);
  // OK accepts directly, while Cancel goes through the reject override so a running transfer is
  // aborted first.
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &CTimingDlg::reject);
  connect(timer_, &QTimer::timeout, this, &CTimingDlg::OnTimer);
  timer_->start(kTimerMs);
  Refill();
}

// reply_ is a QPointer, so a reply that was already deleted is not touched; an unfinished one is
// aborted.
CTimingDlg::~CTimingDlg() {
  if (reply_) reply_->abort();
}

QString CTimingDlg::StatusLine() const { return status_->text(); }

void CTimingDlg::SetStatus(const QString& text) { status_->setText(text); }

// Clearing every time makes each member a candidate for download; nothing happens while a run is
// in progress.
void CTimingDlg::GetAllTimes() {
  if (state_ != State::kIdle) return;
  for (CMidiMember& m : list_.List()) m.time = 0;
  Refill();
  GetUnsetTimes();
}

// Only switches to looking; the first download starts on the next timer tick.
void CTimingDlg::GetUnsetTimes() {
  if (state_ != State::kIdle) return;
  SetStatus({});
  state_ = State::kLooking;
  // Until the run ends its failed entries carry -1: OK waits for it.
  ok_->setEnabled(false);
}

// A second cancel is ignored. Every button is disabled so no new run can start, and the actual
// close happens in OnTimer.
void CTimingDlg::reject() {
  if (abort_) return;
  abort_ = true;
  SetStatus(tr("aborting..."));
  for (QPushButton* b : {getAll_, getUnset_, ok_, cancel_}) b->setEnabled(false);
  OnTimer();  // without a transfer the dialog closes at once
}

// While aborting, each tick aborts a running reply until its finished handler sets transferDone_;
// only then is the temporary file dropped and the dialog closed. Otherwise the state picks the
// step, and downloading shows progress until the transfer is done, then evaluates it.
void CTimingDlg::OnTimer() {
  if (abort_) {
    if (state_ == State::kDownloading && !transferDone_) {
      if (reply_) reply_->abort();
      return;
    }
    if (state_ == State::kDownloading) file_.reset();  // the download is dropped
    state_ = State::kIdle;
    timer_->stop();
    QDialog::reject();
    return;
  }
  switch (state_) {
    case State::kIdle:
      return;
    case State::kLooking:
      StartNext();
      return;
    case State::kDownloading:
      if (!transferDone_) {
        SetStatus(tr("Downloading %1 of %2 bytes").arg(received_).arg(expected_));
      } else {
        FinishDownload();
      }
      return;
  }
}

// Picks the first member with time 0 in list order. A success gives a positive time and a failure
// -1, so neither is picked again in the same run.
void CTimingDlg::StartNext() {
  for (CMidiMember& m : list_.List()) {
    if (m.time == 0) {
      SetStatus(tr("Starting Transfer"));
      StartDownload(&m);
      return;
    }
  }
  // One run tries a failing address once; afterwards it counts as unset.
  Refill();
  for (CMidiMember& m : list_.List()) {
    if (m.time == -1) m.time = 0;
  }
  SetStatus({});
  state_ = State::kIdle;
  ok_->setEnabled(true);
}

// Resets the per-transfer state and creates file_ before any check, so FinishDownload always finds
// it. A non-http(s) address or a file that cannot be opened fails without a request, and
// transferDone_ lets the next tick evaluate that failure.
void CTimingDlg::StartDownload(CMidiMember* entry) {
  entry_ = entry;
  state_ = State::kDownloading;
  transferDone_ = false;
  failure_.clear();
  received_ = expected_ = 0;
  file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/corvane-XXXXXX.mid");
  QUrl url(QString::fromStdString(entry->url));
  if (url.scheme() != "http" && url.scheme() != "https") {
    failure_ = tr("Failed to open URL");
    transferDone_ = true;
    return;
  }
  if (!file_->open()) {
    failure_ = file_->errorString();
    transferDone_ = true;
    return;
  }
  QNetworkRequest request(url);
  // Always fetched from the network, never served from a cache.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // Redirections only to the same or a safer scheme, and a handful of them.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(kMaxRedirects);
  // The timeout is taken per request, so SetTransferTimeout only affects later downloads.
  request.setTransferTimeout(transferTimeoutMs_);
  reply_ = network_->get(request);
  QNetworkReply* reply = reply_;
  connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 got, qint64 total) {
    received_ = got;
    expected_ = total > 0 ? total : 0;
    // Checks both the announced total and the bytes received, because a server may announce no
    // size; a total of -1 leaves expected_ at 0.
    if (total > kMaxDownloadBytes || got > kMaxDownloadBytes) {
      failure_ = tr("File too large (over %1 bytes)").arg(kMaxDownloadBytes);
      if (reply_) reply_->abort();
    }
  });
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    QByteArray bytes = reply->readAll();
    // Only the first failure is kept, and a short write aborts the transfer.
    if (file_ && file_->write(bytes) != bytes.size() && failure_.isEmpty()) {
      failure_ = file_->errorString();
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An earlier failure wins. Otherwise the checks run in this order: abort, HTTP status 400 or
    // more with its reason phrase (for example "404 Not Found"), cancel or timeout, too many
    // redirections, then any other network error.
    if (failure_.isEmpty()) {
      if (abort_) {
        failure_ = tr("aborted");
      } else if (status >= 400) {
        QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        failure_ = QString::number(status) + (reason.isEmpty() ? QString() : " " + reason);
      } else if (reply->error() == QNetworkReply::OperationCanceledError ||
                 reply->error() == QNetworkReply::TimeoutError) {
        // Only the transfer timeout cancels a reply that nobody aborted.
        failure_ = tr("timed out: no data for %1 s").arg(transferTimeoutMs_ / 1000.0);
      } else if (reply->error() == QNetworkReply::TooManyRedirectsError) {
        failure_ = tr("more than %1 redirections").arg(kMaxRedirects);
      } else if (reply->error() != QNetworkReply::NoError) {
        failure_ = reply->errorString();
      } else {
        // Bytes not yet taken by readyRead are written before the file is evaluated.
        QByteArray rest = reply->readAll();
        if (file_) file_->write(rest);
      }
    }
    reply->deleteLater();
    // Set last, so the tick that sees it calls FinishDownload with the failure or the complete
    // file.
    transferDone_ = true;
  });
}

// Flushes and rewinds the temporary file, then measures its whole content. Under 1000 ms fails; a
// longer length stores whole seconds rounded down and capped at INT32_MAX, so 125900 ms gives 125.
void CTimingDlg::FinishDownload() {
  if (!failure_.isEmpty()) {
    Fail(failure_.trimmed());
  } else if (file_ && file_->flush() && file_->seek(0)) {
    QByteArray bytes = file_->readAll();
    auto length = corvane::MidiFileLength(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size()));
    if (!length.ok) {
      Fail(QString::fromStdString(length.error));
    } else if (length.milliseconds / 1000 == 0) {
      Fail(tr("plays for less than a second"));
    } else {
      entry_->time = static_cast<std::int32_t>(std::min<std::int64_t>(length.milliseconds / 1000, INT32_MAX));
      entry_->status.clear();
    }
  } else {
    Fail(file_ ? file_->errorString() : tr("Unknown error occured"));
  }
  file_.reset();  // removes the temporary file
  entry_ = nullptr;
  // Back to looking, so the next tick picks the following unset member.
  state_ = State::kLooking;
  Refill();
}

// -1 marks the member as failed for this run; the reason is cut to 256 characters for the Status
// column.
void CTimingDlg::Fail(const QString& reason) {
  entry_->time = -1;
  entry_->status = reason.left(256).toStdString();
}

// A positive time fills the Time column, 0 shows "No time set", and a negative time shows the
// stored failure reason.
void CTimingDlg::Refill() {
  rows_->clear();
  for (const CMidiMember& m : list_.List()) {
    auto* row = new QTreeWidgetItem(rows_);
    row->setText(0, QString::fromStdString(m.url));
    if (m.time > 0) {
      row->setText(1, QString::number(m.time));
    } else if (m.time == 0) {
      row->setText(2, tr("No time set"));
    } else {
      row->setText(2, QString::fromStdString(m.status));
    }
  }
}
