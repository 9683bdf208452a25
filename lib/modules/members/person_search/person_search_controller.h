#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/generated/app_localizations.h"
#include "modules/members/models/result_person_model.h"
#include "modules/members/person_search/person_search_selection.h"

namespace velmora::platform {
class ClockTimer;
}  // namespace velmora::platform

namespace velmora {

// What the person search dialog knows and does, without its widgets: the query with its 250 ms
// pause before searching, the request counter that lets only the answer to the newest search
// through, the hits with their address previews (loaded one after another), and the choice of a
// hit. The pause runs on the application clock (AppTime::clock()).
class PersonSearchController : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDebounceMs = 250;
  static constexpr int kMinQueryLength = 2;
  static constexpr int kPageSize = 25;

  // The backend work of the dialog. `search` gives the person hits of a text; the two others
  // are PersonSearchDetailsLoader's. Each may throw to report a failure.
  struct Backend {
    std::function<QCoro::Task<std::vector<ResultPersonModel>>(QString text)> search;
    std::function<QCoro::Task<QString>(ResultPersonModel hit)> loadAddressPreview;
    std::function<QCoro::Task<PersonSearchSelection>(ResultPersonModel hit)> buildSelection;
  };

  // `l10n` gives the language of the failure texts (German when null); it must outlive this.
  PersonSearchController(Backend backend, const AppLocalizations* l10n, QObject* parent = nullptr);
  ~PersonSearchController() override;

  // The text of the input changed: clears the error; a text shorter than two characters (trimmed)
  // drops the running search and empties the results, a longer one is searched 250 ms after the
  // last change.
  void textChanged(const QString& text);
  // Searches the text at once (the input's search key, the initial query).
  void submit(const QString& text);
  // The input's clear button: as an empty text.
  void clear();
  // Loads the contact data of the hit and reports it through `chosen`; ignored while a choice is
  // being loaded.
  void choose(const ResultPersonModel& hit);

  const QString& text() const { return text_; }
  // The trimmed text is too short to search.
  bool isQueryTooShort() const { return text_.trimmed().size() < kMinQueryLength; }
  bool isLoading() const { return loading_; }
  bool isSelecting() const { return selecting_; }
  const std::optional<QString>& errorText() const { return error_; }
  const std::vector<ResultPersonModel>& results() const { return results_; }
  // The address preview of a hit, empty while none is known.
  QString previewFor(int64_t bwId) const;
  int requestNumber() const { return requestCounter_; }
  bool isSearchPending() const;

  // The texts of the failures in the active language.
  static QString searchFailedText(const AppLocalizations* l10n);
  static QString detailsFailedText(const AppLocalizations* l10n);

 signals:
  // Anything shown changed.
  void changed();
  // The contact data of the chosen hit are loaded: the dialog closes with them.
  void chosen(const velmora::PersonSearchSelection& selection);

 private:
  void reset();
  QCoro::Task<void> search(QString text);
  QCoro::Task<void> loadPreviews(int request);
  QCoro::Task<void> loadChoice(ResultPersonModel hit);

  Backend backend_;
  const AppLocalizations* l10n_;
  std::unique_ptr<platform::ClockTimer> debounce_;
  QString text_;
  int requestCounter_ = 0;
  bool loading_ = false;
  bool selecting_ = false;
  std::optional<QString> error_;
  std::vector<ResultPersonModel> results_;
  std::map<int64_t, QString> previews_;
};

}  // namespace velmora
