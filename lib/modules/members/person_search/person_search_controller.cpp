/*
 * Drives the person search dialog. Typing restarts a single-shot debounce timer that later runs
 * search. Each search takes a new request number, and only the answer carrying the newest number
 * is stored. After the hits arrive, their address previews are fetched one at a time under the
 * same number. Choosing a hit loads its details and then emits chosen or sets the error text.
 * Every change to what is shown is announced through changed.
 */
#include "modules/members/person_search/person_search_controller.h"

#include <QPointer>

#include <utility>

#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "platform/time/clock.h"

namespace velmora {

PersonSearchController::PersonSearchController(Backend backend, const AppLocalizations* l10n, QObject* parent)
    : QObject(parent), backend_(std::move(backend)), l10n_(l10n), debounce_(AppTime::clock().createTimer()) {
  debounce_->setSingleShot(true);
  // The callback searches text_ as it is when the timer fires, so only the text after the last
  // keystroke is searched.
  debounce_->setCallback([this] { search(text_); });
}

// Stopping the timer keeps its callback, which captures this, from running after destruction.
PersonSearchController::~PersonSearchController() { debounce_->stop(); }

QString PersonSearchController::searchFailedText(const AppLocalizations* l10n) {
  const QString de = QStringLiteral("Personensuche fehlgeschlagen.");
  // Without localizations the German text is used.
  if (!l10n) return de;
  return localizedText(*l10n, de, QStringLiteral("The person search failed."),
                       QStringLiteral("La recherche de personnes a échoué."),
                       QStringLiteral("La ricerca di persone non è riuscita."));
}

QString PersonSearchController::detailsFailedText(const AppLocalizations* l10n) {
  const QString de = QStringLiteral("Personendaten konnten nicht geladen werden.");
  if (!l10n) return de;
  return localizedText(*l10n, de, QStringLiteral("The person data could not be loaded."),
                       QStringLiteral("Les données de la personne n’ont pas pu être chargées."),
                       QStringLiteral("Non è stato possibile caricare i dati della persona."));
}

QString PersonSearchController::previewFor(int64_t bwId) const {
  const auto found = previews_.find(bwId);
  return found == previews_.end() ? QString() : found->second;
}

bool PersonSearchController::isSearchPending() const { return debounce_->isActive(); }

void PersonSearchController::reset() {
  loading_ = false;
  results_.clear();
  previews_.clear();
}

void PersonSearchController::textChanged(const QString& text) {
  text_ = text;
  error_.reset();
  debounce_->stop();
  if (text.trimmed().size() < kMinQueryLength) {
    // Bumping the counter makes any answer still in flight stale, so it cannot refill the results
    // that reset empties.
    ++requestCounter_;
    reset();
  } else {
    debounce_->start(kDebounceMs);
  }
  emit changed();
}

void PersonSearchController::submit(const QString& text) {
  text_ = text;
  search(text);
}

void PersonSearchController::clear() {
  debounce_->stop();
  ++requestCounter_;
  text_.clear();
  error_.reset();
  reset();
  emit changed();
}

QCoro::Task<void> PersonSearchController::search(QString text) {
  const QString query = text.trimmed();
  // A query too short after trimming is ignored without touching any state: "a " trims to one
  // character.
  if (query.size() < kMinQueryLength) co_return;
  debounce_->stop();
  // This number marks the search; a later textChanged, clear or search bumps the counter, and this
  // answer is then dropped.
  const int request = ++requestCounter_;
  loading_ = true;
  error_.reset();
  emit changed();

  // The QPointer turns null if the controller is destroyed during the await.
  QPointer<PersonSearchController> self(this);
  std::vector<ResultPersonModel> hits;
  bool failed = false;
  try {
    hits = co_await backend_.search(query);
  } catch (...) {
    failed = true;
  }
  // The dialog is gone, or a newer search (or a reset) took over: this answer is stale.
  if (!self || request != requestCounter_) co_return;
  loading_ = false;
  if (failed) {
    // The earlier results are not cleared and stay alongside the error.
    error_ = searchFailedText(l10n_);
    emit changed();
    co_return;
  }
  results_ = std::move(hits);
  previews_.clear();
  emit changed();
  // The previews carry the same request number, so a newer search or a reset stops them too.
  co_await loadPreviews(request);
}

QCoro::Task<void> PersonSearchController::loadPreviews(int request) {
  QPointer<PersonSearchController> self(this);
  // A copy, because results_ may be replaced while an await is pending.
  const std::vector<ResultPersonModel> hits = results_;
  for (const ResultPersonModel& hit : hits) {
    if (!self || request != requestCounter_) co_return;
    QString preview;
    try {
      preview = co_await backend_.loadAddressPreview(hit);
    } catch (...) {
      co_return;  // the previews of this search end here, without a message
    }
    if (!self || request != requestCounter_) co_return;
    previews_[hit.bwId()] = preview;
    emit changed();
  }
}

void PersonSearchController::choose(const ResultPersonModel& hit) {
  // A second choice while one is loading is ignored; after a success selecting_ stays true.
  if (selecting_) return;
  loadChoice(hit);
}

QCoro::Task<void> PersonSearchController::loadChoice(ResultPersonModel hit) {
  selecting_ = true;
  error_.reset();
  emit changed();
  QPointer<PersonSearchController> self(this);
  std::optional<PersonSearchSelection> selection;
  try {
    selection = co_await backend_.buildSelection(hit);
  } catch (...) {
  }
  // A thrown failure leaves selection empty and is reported below as the details text.
  if (!self) co_return;
  if (!selection) {
    selecting_ = false;
    error_ = detailsFailedText(l10n_);
    emit changed();
    co_return;
  }
  emit chosen(*selection);
}

}  // namespace velmora
