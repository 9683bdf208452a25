/*
 * Holds the preview rules and the controller that debounces preview requests. The rules map a
 * content type or address to a viewer kind and a frame, and format a time with a locale's pattern.
 * request() advances the generation through cancel() and arms a fresh single-shot timer. fetch()
 * asks the repository only when that timer's tick still sees the same generation, and after each
 * await it checks the generation and that the controller still exists, so answers to stale
 * requests emit nothing.
 */
#include "modules/documents/state/document_preview_controller.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <QPointer>
#include <QUrl>
#include <map>

#include "core/utils/app_time.h"
#include "core/utils/icu_date_format.h"
#include "modules/documents/data/document_repository.h"
#include "platform/time/clock.h"

namespace velmora {

DocumentPreviewKind DocumentPreviewRules::kindFor(const QString& contentType, const QString& address) {
  // Trimmed and lowered first, so " Image/PNG" counts as an image.
  const QString type = contentType.trimmed().toLower();
  if (type.startsWith(QLatin1String("image/"))) return DocumentPreviewKind::image;
  if (type == QLatin1String("application/pdf")) return DocumentPreviewKind::pdf;
  const QUrl url(address);
  const QString path = (url.isValid() ? url.path() : address).toLower();
  if (path.endsWith(QLatin1String(".pdf")) || address.toLower().endsWith(QLatin1String(".pdf")))
    return DocumentPreviewKind::pdf;
  return DocumentPreviewKind::none;
}

DocumentPreviewFrame DocumentPreviewRules::frameFor(const QString& contentType) {
  const QString type = contentType.trimmed().toLower();
  return type.startsWith(QLatin1String("image/")) || type.startsWith(QLatin1String("video/"))
             ? DocumentPreviewFrame::media
             : DocumentPreviewFrame::page;
}

QString DocumentPreviewRules::formatInstant(const ZoneTime& dateTime, const QString& locale) {
  // Patterns are cached per thread and locale, so ICU's generator is built once per locale on each
  // thread; if ICU fails, the fallback pattern is what gets cached for that locale.
  thread_local std::map<QString, QString> patterns;
  auto found = patterns.find(locale);
  if (found == patterns.end()) {
    QString pattern = QStringLiteral("dd.MM.yyyy HH:mm");
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale(locale.toUtf8().constData()), status));
    if (U_SUCCESS(status) && generator) {
      // The skeleton asks for year, month, day, hour and minute; ICU orders and punctuates them
      // for the locale.
      const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString(u"yMdHm"), status);
      if (U_SUCCESS(status))
        pattern = QString(reinterpret_cast<const QChar*>(best.getBuffer()), best.length());
    }
    found = patterns.emplace(locale, pattern).first;
  }
  return formatZoneTime(dateTime, found->second, locale);
}

DocumentPreviewController::DocumentPreviewController(RepositorySource repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

DocumentPreviewController::~DocumentPreviewController() = default;

void DocumentPreviewController::request(int64_t tenantId, int64_t documentId) {
  cancel();
  // cancel() has just advanced generation_, so the callback captures the new value, and any later
  // request or cancel makes it stale.
  const uint64_t generation = generation_;
  pending_ = true;
  // A fresh timer per request: the clock may have been replaced since the last one.
  if (pause_) pause_->stop();
  auto previous = std::move(pause_);
  pause_ = AppTime::clock().createTimer();
  pause_->setSingleShot(true);
  pause_->setCallback([this, generation, tenantId, documentId] {
    if (generation != generation_) return;
    // The task fetch returns is not awaited; fetch runs on its own and checks the generation
    // itself after each wait.
    fetch(generation, tenantId, documentId);
  });
  pause_->start(kPauseMs);
  // The replaced timer may be the one whose tick is running now; it goes after this turn.
  if (previous)
    QMetaObject::invokeMethod(
        this, [timer = std::shared_ptr<platform::ClockTimer>(std::move(previous))] {}, Qt::QueuedConnection);
}

void DocumentPreviewController::cancel() {
  // Advancing the generation is what ends a pending request: both the timer callback and fetch
  // compare their captured value with it.
  ++generation_;
  pending_ = false;
  if (pause_) pause_->stop();
}

QCoro::Task<void> DocumentPreviewController::fetch(uint64_t generation, int64_t tenantId,
                                                   int64_t documentId) {
  // The QPointer turns null if the controller is destroyed while fetch is suspended, which is why
  // current() is asked before members are touched after each co_await.
  QPointer<DocumentPreviewController> self(this);
  auto current = [&] { return self && self->generation_ == generation; };
  // The source is copied into the coroutine frame, so the function being awaited stays alive
  // independently of the member.
  auto source = repository_;
  std::shared_ptr<DocumentRepository> repository;
  if (source) repository = co_await source();
  if (!current()) co_return;
  // No source, or a source that yields null, ends the request with kFailed.
  if (!repository) {
    pending_ = false;
    emit failed(tenantId, documentId, kFailed);
    co_return;
  }
  auto asking = repository->getPreviewAddress(tenantId, documentId);
  const auto address = co_await std::move(asking);
  if (!current()) co_return;
  pending_ = false;
  // A success with an empty address counts as a failure; on failure the backend's message, when
  // there is one, replaces kFailed.
  if (address.isSuccess() && address.data() && !address.data()->address.isEmpty()) {
    emit addressReady(tenantId, documentId, address.data()->address, address.data()->contentLength);
  } else {
    emit failed(tenantId, documentId, address.message().value_or(kFailed));
  }
}

}  // namespace velmora
