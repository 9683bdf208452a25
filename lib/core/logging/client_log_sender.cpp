/*
 * Buffers the client's log records as upload entries and sends them to the log service in batches
 * of at most kBatchSize. Records enter through enqueue, which gives each one a growing sequence
 * number. A full batch, or the periodic timer that init starts, leads to flush. Flush sends the
 * oldest entries and removes exactly those numbers, and only after the upload succeeded. The
 * flushing_ flag keeps uploads to one at a time, and init must run before anything is sent,
 * because flush does nothing without a client.
 */
#include "core/logging/client_log_sender.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include "clientlog.pb.h"
#include "core/services/grpc/clients/grpc_clientlog_client.h"
#include "platform/time/clock.h"

namespace velmora {

// Pairs an entry with its sequence number, which identifies the entry even when older entries are
// dropped from the front of the queue while an upload is in flight.
struct ClientLogSender::Queued {
  uint64_t seq = 0;
  clientlog::ClientLogEntry entry;
};

ClientLogSender& ClientLogSender::instance() {
  static ClientLogSender sender;
  return sender;
}

namespace {

// The process's sender lets go of its transport and timer with the application object at the
// latest (post routines run first thing in its destructor), when no shutdown stopped it before.
void stopTheProcessSender() {
  ClientLogSender::instance().stop();
}

}  // namespace

ClientLogSender::ClientLogSender(platform::Clock& clock) : clock_(&clock) {}

ClientLogSender::ClientLogSender() : ClientLogSender(platform::Clock::system()) {}

ClientLogSender::~ClientLogSender() {
  stop();
}

void ClientLogSender::init(std::shared_ptr<GrpcClientLogClient> client, QString appVersion) {
  client_ = std::move(client);
  platform_ = QStringLiteral("macos");
  appVersion_ = std::move(appVersion);
  // Later calls only replace the client and version; returning here keeps a second timer from
  // being created while one already runs.
  if (initialized_) return;
  initialized_ = true;
  // Only the process-wide instance hooks into the application's teardown. The static flag keeps
  // the routine from being registered again after a stop and a later init, and nothing is
  // registered while no application object exists.
  if (this == &instance()) {
    static bool hooked = false;
    if (!hooked && QCoreApplication::instance()) {
      hooked = true;
      qAddPostRoutine(&stopTheProcessSender);
    }
  }
  // The timer repeats every kFlushIntervalMs (2000 ms). Each tick tries a flush, which returns at
  // once when the queue is empty or an upload is still running.
  timer_ = clock_->createTimer();
  timer_->setCallback([this] { startFlush(); });
  timer_->setSingleShot(false);
  timer_->start(kFlushIntervalMs);
}

bool ClientLogSender::isFlushScheduled() const {
  // False before init and after stop, because stop drops the timer.
  return timer_ && timer_->isActive();
}

void ClientLogSender::interrupt() {
  if (timer_) timer_->stop();
  // Resumes the flush in flight with a cancellation; it keeps its entries.
  if (client_) client_->cancelUploads();
}

void ClientLogSender::stop() {
  interrupt();
  // This runs after interrupt, so the cancelled upload has ended before its transport is released;
  // the queue itself is kept.
  timer_.reset();
  client_.reset();
  initialized_ = false;
}

clientlog::ClientLogEntry ClientLogSender::buildEntry(const QString& level, const QString& message,
                                                      const QVariantMap& data) {
  static const QTimeZone zone("Europe/Zurich");
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const QDateTime local = now.toTimeZone(zone);

  clientlog::ClientLogEntry e;
  e.set_timestampunixms(now.toMSecsSinceEpoch());
  // Any unknown level string falls through to ERROR, so a misspelt level is still uploaded.
  if (level == QLatin1String("debug"))
    e.set_level(clientlog::DEBUG);
  else if (level == QLatin1String("info"))
    e.set_level(clientlog::INFO);
  else if (level == QLatin1String("warning"))
    e.set_level(clientlog::WARN);
  else
    e.set_level(clientlog::ERROR);
  e.set_message(message.toStdString());
  e.set_tenantid(0);
  e.set_category("App");

  auto& tags = *e.mutable_tags();
  for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
    // Null and invalid values get no tag at all.
    if (it.value().isNull() || !it.value().isValid()) continue;
    QString text = it.value().toString();
    // A map converts to an empty string, so it is written out by hand: under key "a", a map {x: 1}
    // becomes the tag "a" = "{x: 1}".
    if (text.isEmpty() && it.value().canConvert<QVariantMap>()) {
      const auto map = it.value().toMap();
      QStringList parts;
      for (auto m = map.constBegin(); m != map.constEnd(); ++m)
        parts << m.key() + ": " + m.value().toString();
      text = "{" + parts.join(", ") + "}";
    }
    tags[it.key().toStdString()] = text.toStdString();
  }
  // A key the caller already set wins over its default here.
  auto addDefault = [&](const char* key, const QString& value) {
    if (!data.contains(QString::fromLatin1(key))) tags[key] = value.toStdString();
  };
  addDefault("clientTimezone", QStringLiteral("Europe/Zurich"));
  addDefault("clientTimezoneName", zone.abbreviation(now));
  // The offset comes in seconds and is stored in minutes: 3600 gives "60".
  addDefault("clientUtcOffsetMinutes", QString::number(zone.offsetFromUtc(now) / 60));
  addDefault("clientLocalIso", local.toString(Qt::ISODateWithMs));
  addDefault("clientUtcIso", now.toString(Qt::ISODateWithMs));
  return e;
}

void ClientLogSender::enqueue(const QString& level, const QString& message, const QVariantMap& data) {
  while (static_cast<int>(buffer_.size()) >= kBufferLimit) buffer_.pop_front();
  auto q = std::make_unique<Queued>();
  q->seq = nextSeq_++;
  q->entry = buildEntry(level, message, data);
  buffer_.push_back(std::move(q));
  // Reaching kBatchSize (100) queued entries starts an upload at once instead of waiting for the
  // timer.
  if (static_cast<int>(buffer_.size()) >= kBatchSize) startFlush();
}

// The pointer is passed as a parameter rather than captured, because parameters are copied into
// the coroutine frame, while a lambda's captures would die with the temporary lambda object.
void ClientLogSender::startFlush() {
  // Detached: the task finishes on its own; nothing escapes it.
  [](ClientLogSender* self) -> QCoro::Task<void> { co_await self->flush(); }(this);
}

QCoro::Task<void> ClientLogSender::flush(std::optional<std::chrono::milliseconds> deadline) {
  // Without a client nothing is sent. When an upload is already running, this call returns and
  // leaves the entries for the next attempt.
  if (flushing_ || buffer_.empty() || !client_) co_return;
  flushing_ = true;
  // The local copy keeps the client alive across the awaits, even if stop resets client_ in the
  // meantime.
  auto client = client_;
  // Remember which entries go out; entries dropped or added meanwhile do not shift this.
  const size_t count = std::min<size_t>(kBatchSize, buffer_.size());
  // The batch is identified by its first and last sequence number. With 250 entries numbered 0 to
  // 249, count is 100 and the range 0..99 is removed after success, even if enqueue dropped some
  // of them or appended more.
  const uint64_t firstSeq = buffer_.front()->seq;
  const uint64_t lastSeq = buffer_[count - 1]->seq;
  clientlog::ClientLogBatch batch;
  for (size_t i = 0; i < count; ++i) *batch.add_entries() = buffer_[i]->entry;
  batch.set_appversion(appVersion_.toStdString());
  batch.set_platform("macos");
  bool sent = false;
  try {
    co_await client->ensureInitialized();
    auto options = co_await client->buildLogOptions();
    // The shorter of the two limits applies: a 10 s option timeout with a 2 s deadline leaves 2 s,
    // and with no option timeout the deadline is used.
    if (deadline && (!options.timeout || *options.timeout > *deadline)) options.timeout = *deadline;
    co_await client->submitLogs(std::move(batch), options);
    sent = true;
  } catch (...) {
    // Silent: logging here would feed the queue. The entries stay for the next attempt.
  }
  if (sent) {
    // Entries of the range that enqueue already dropped are simply absent, and newer entries lie
    // outside the range.
    std::erase_if(buffer_,
                  [&](const std::unique_ptr<Queued>& q) { return q->seq >= firstSeq && q->seq <= lastSeq; });
  }
  flushing_ = false;
}

}  // namespace velmora
