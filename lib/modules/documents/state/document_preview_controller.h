#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/utils/zone_time.h"

namespace velmora {

namespace platform {
class ClockTimer;
}
class DocumentRepository;

// How a file is shown in the preview, from its content type (and address).
enum class DocumentPreviewKind { image, pdf, none };
// The frame around the viewer: pictures and videos in a rounded media frame, the rest on a page.
enum class DocumentPreviewFrame { media, page };

struct DocumentPreviewRules {
  // "image/…": image; "application/pdf", or an address whose path ends with ".pdf": pdf; else
  // none (videos too). Compared in lower case.
  static DocumentPreviewKind kindFor(const QString& contentType, const QString& address);
  static DocumentPreviewFrame frameFor(const QString& contentType);
  // The locale's numeric date followed by hours and minutes ("14.12.2026, 09:05" in de_CH).
  static QString formatInstant(const ZoneTime& dateTime, const QString& locale);
};

// The preview address of the selected document. A request waits 250 ms on the application clock
// before it asks the backend, so a user running through a list sends nothing for the documents
// passed over: a new request, or cancel(), ends the pending one, and an answer that arrives for
// an ended request is dropped.
class DocumentPreviewController : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPauseMs = 250;
  inline static const QString kCancelled = QStringLiteral("Preview request cancelled");
  inline static const QString kFailed = QStringLiteral("Preview-URL konnte nicht geladen werden.");

  using RepositorySource = std::function<QCoro::Task<std::shared_ptr<DocumentRepository>>()>;

  explicit DocumentPreviewController(RepositorySource repository, QObject* parent = nullptr);
  ~DocumentPreviewController() override;

  void request(int64_t tenantId, int64_t documentId);
  void cancel();
  // A request waits or its answer is outstanding.
  bool isPending() const { return pending_; }

 signals:
  // The file's address and the length its ticket names (0: none), to check the body against.
  void addressReady(qint64 tenantId, qint64 documentId, const QString& address, qint64 contentLength);
  void failed(qint64 tenantId, qint64 documentId, const QString& message);

 private:
  QCoro::Task<void> fetch(uint64_t generation, int64_t tenantId, int64_t documentId);

  RepositorySource repository_;
  std::unique_ptr<platform::ClockTimer> pause_;
  uint64_t generation_ = 0;
  bool pending_ = false;
};

}  // namespace velmora
