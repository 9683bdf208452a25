#pragma once
// What the key grids show, computed from the drawer state alone: the rows of the overview of all
// key sets, of a key set's history and of a recipient's keys, after search and filters. Nothing
// here talks to the server.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/models/txt_model.h"
#include "core/utils/active_data_view_mode.h"
#include "core/utils/shared_list.h"
#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_model.h"

namespace velmora {

class AppLocalizations;

// A range of whole days of the application zone, both ends included.
struct GridDateRange {
  QDate start;
  QDate end;
  bool operator==(const GridDateRange&) const = default;
};

// True without a range; false for an instant of 0; else whether the instant (application zone)
// falls between 00:00 of the start day and 23:59:59.999 of the end day.
bool gridDateInRange(int64_t instantMs, const std::optional<GridDateRange>& range);

// "Ausgeliehen" / "Zurückgegeben" in the table's language.
QString keyLentOutText(const AppLocalizations& l10n);
QString keyReturnedText(const AppLocalizations& l10n);
// "Keine Einträge gefunden." in the table's language.
QString keyNoEntriesText(const AppLocalizations& l10n);
// "dd.MM.yyyy" of an instant in the application zone, "–" for 0.
QString keyGridDate(int64_t instantMs);

// Type-of-use labels by TXT id: txtName, else txtSys, else empty.
std::map<int64_t, QString> keyTypeOfUseLabels(const std::vector<TxtModel>& entries);

// The search and filter choices of one grid. Option selections hold the option texts.
struct KeyGridFilters {
  QString search;  // lower case and trimmed
  QSet<QString> status;
  QSet<QString> options;  // persons (history) or types of use (recipient)
  std::optional<GridDateRange> issued;
  std::optional<GridDateRange> returned;
  bool operator==(const KeyGridFilters&) const = default;
};

// --- overview of all key sets ---
struct KeyOverviewRow {
  KeyModel key;
  int total = 0;
  int open = 0;
  int returned = 0;
  bool dimmed = false;  // all data shown, distributions exist, none open
};
struct KeyOverviewData {
  int visibleKeySets = 0;
  QList<KeyOverviewRow> rows;
  int total = 0;  // visible distributions
  int open = 0;
  int returned = 0;
};
KeyOverviewData keyOverviewData(const std::vector<KeyModel>& keys,
                                const std::vector<KeyDistribution>& distributions, ActiveDataViewMode mode,
                                const KeyGridFilters& filters, const QString& lentOutText,
                                const QString& returnedText);
// min(max(rows, 1), 10) × 32 + 34, 0 without rows.
int keyOverviewGridHeight(int rows);

// --- history of one key set ---
// The key set's distributions (by either key-set id) for the mode, lent out first, newest first.
QList<KeyDistribution> keyHistoryDistributions(const KeyModel& key,
                                               const std::vector<KeyDistribution>& distributions,
                                               ActiveDataViewMode mode);
QString keyHistoryPerson(const KeyDistribution& distribution, const QString& unknownText);
// The distinct persons, sorted.
QStringList keyHistoryPersons(const QList<KeyDistribution>& distributions, const QString& unknownText);
// A history prepared once for filtering as one types. The rows point into `source`, which the
// index keeps: a history of a hundred thousand distributions is not copied. The texts the search
// and the person filter compare (each row's person and its lower-cased search texts) are made
// when first needed (makeKeyHistorySearchable).
struct KeyHistoryIndex {
  SharedList<KeyDistribution> source;
  std::vector<const KeyDistribution*> distributions;  // the history, in order
  QStringList personOptions;                          // the distinct persons, sorted
  QStringList persons;
  QStringList personsLower;
  QStringList functionsLower;
  QStringList typesLower;
  bool searchable() const { return persons.size() == static_cast<qsizetype>(distributions.size()); }
};
// A searchable index of the distributions.
KeyHistoryIndex keyHistoryIndex(QList<KeyDistribution> distributions,
                                const std::map<int64_t, QString>& typeOfUse, const QString& unknownText);
// The index of the key set's history among all distributions (keyHistoryDistributions), not yet
// searchable.
KeyHistoryIndex keyHistoryIndex(const KeyModel& key, const SharedList<KeyDistribution>& distributions,
                                ActiveDataViewMode mode, const QString& unknownText);
void makeKeyHistorySearchable(KeyHistoryIndex& index, const std::map<int64_t, QString>& typeOfUse,
                              const QString& unknownText);
// The positions of the rows that pass search, status, person and both date ranges, in order. A
// search or a person filter needs a searchable index.
QList<int> keyHistoryRowPositions(const KeyHistoryIndex& index, const KeyGridFilters& filters,
                                  const QString& lentOutText, const QString& returnedText);
// The rows that pass search, status, person and both date ranges, in order.
QList<KeyDistribution> keyHistoryRows(const QList<KeyDistribution>& distributions,
                                      const KeyGridFilters& filters,
                                      const std::map<int64_t, QString>& typeOfUse, const QString& unknownText,
                                      const QString& lentOutText, const QString& returnedText);

// --- keys held by the form's recipient ---
// The recipient's distributions: by keyId when it is not 0, else by name (keyId 0 only).
QList<KeyDistribution> keyRecipientMatches(const QString& recipientName, int64_t keyId,
                                           const std::vector<KeyDistribution>& distributions);
// The key number of the schluesselId, else of the keyId, else `fallback` (the id as text, or empty).
QString keyRecipientLabel(const KeyDistribution& distribution, const std::map<int64_t, QString>& keyNumbers,
                          bool idFallback);
std::map<int64_t, QString> keyNumbersById(const std::vector<KeyModel>& keys);
QStringList keyRecipientTypeOptions(const QList<KeyDistribution>& matches,
                                    const std::map<int64_t, QString>& typeOfUse);
QList<KeyDistribution> keyRecipientRows(const QList<KeyDistribution>& matches, const KeyGridFilters& filters,
                                        const std::map<int64_t, QString>& keyNumbers,
                                        const std::map<int64_t, QString>& typeOfUse,
                                        const QString& lentOutText, const QString& returnedText);

}  // namespace velmora
