/*
 * Pure functions that turn key sets and distributions into the rows of three grids: the overview
 * of all key sets, one key set's history, and the keys of one recipient. Each grid filters by
 * KeyGridFilters: a lower-case substring search, a status set matched against the localized
 * lent-out and returned texts, a set of option texts and two day ranges. The history goes through
 * KeyHistoryIndex, where keyHistoryIndex collects pointers into a kept source,
 * makeKeyHistorySearchable fills per-row text lists once, and keyHistoryRowPositions filters by
 * position. A distribution counts as lent out exactly when isActiveDistributionData says so.
 */
#include "modules/key_management/presentation/form/form_widgets/key_grid_rows.h"

#include <algorithm>

#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"

namespace velmora {

namespace {

bool keyIsLentOut(const KeyDistribution& d) {
  return d.isActiveDistributionData();
}

// Strictly greater issue instant, used as a newest-first ordering.
bool newerIssueFirst(const KeyDistribution& a, const KeyDistribution& b) {
  return a.schluesselausgabeAusgabe > b.schluesselausgabeAusgabe;
}

bool passesKeyStatus(const QSet<QString>& selected, bool lent, const QString& lentOutText,
                     const QString& returnedText) {
  // An empty selection lets every row through; otherwise the row's status text must be selected,
  // and selecting both texts also lets every row through.
  if (selected.isEmpty()) return true;
  return selected.contains(lent ? lentOutText : returnedText);
}

QString keyTypeLabelOf(const std::map<int64_t, QString>& typeOfUse, int64_t id) {
  const auto it = typeOfUse.find(id);
  // An unknown id gives an empty label, which no non-empty search contains and which
  // keyRecipientTypeOptions skips.
  return it == typeOfUse.end() ? QString() : it->second;
}

bool passesKeyDates(const KeyDistribution& d, const KeyGridFilters& filters) {
  // Both ranges must hold; a distribution not yet returned (instant 0) fails any set returned
  // range.
  return gridDateInRange(d.schluesselausgabeAusgabe, filters.issued) &&
         gridDateInRange(d.schluesselausgabeZurueck, filters.returned);
}

}  // namespace

bool gridDateInRange(int64_t instantMs, const std::optional<GridDateRange>& range) {
  if (!range) return true;
  // 0 marks a missing date, which fails every range that is set.
  if (instantMs == 0) return false;
  const QDate day = AppTime::fromMillisecondsSinceEpoch(instantMs).date();
  // Compares whole days in the application zone, both ends included.
  return day >= range->start && day <= range->end;
}

QString keyLentOutText(const AppLocalizations& l10n) {
  return localizedText(l10n, "Ausgeliehen", "Lent out", "Prêté", "In prestito");
}

QString keyReturnedText(const AppLocalizations& l10n) {
  return localizedText(l10n, "Zurückgegeben", "Returned", "Restitué", "Restituito");
}

QString keyNoEntriesText(const AppLocalizations& l10n) {
  return localizedText(l10n, "Keine Einträge gefunden.", "No entries found.", "Aucune entrée trouvée.",
                       "Nessuna voce trovata.");
}

QString keyGridDate(int64_t instantMs) {
  if (instantMs == 0) return QStringLiteral("–");
  return AppTime::fromMillisecondsSinceEpoch(instantMs).date().toString(QStringLiteral("dd.MM.yyyy"));
}

std::map<int64_t, QString> keyTypeOfUseLabels(const std::vector<TxtModel>& entries) {
  std::map<int64_t, QString> labels;
  for (const TxtModel& e : entries)
    labels[e.id] = !e.txtName.isEmpty() ? e.txtName : e.txtSys.value_or(QString());
  return labels;
}

KeyOverviewData keyOverviewData(const std::vector<KeyModel>& keys,
                                const std::vector<KeyDistribution>& distributions, ActiveDataViewMode mode,
                                const KeyGridFilters& filters, const QString& lentOutText,
                                const QString& returnedText) {
  QList<KeyModel> visible =
      visibleForActiveDataViewMode(keys, mode, [](const KeyModel& k) { return k.isActive(); });
  // A stable sort keeps the input order of equal numbers; numbers compare as text, so "10" comes
  // before "9".
  std::stable_sort(visible.begin(), visible.end(), [](const KeyModel& a, const KeyModel& b) {
    return a.schluesselNummer < b.schluesselNummer;
  });
  QSet<int64_t> visibleIds;
  for (const KeyModel& k : visible) visibleIds.insert(k.schluesselId);

  KeyOverviewData data;
  data.visibleKeySets = static_cast<int>(visible.size());
  std::map<int64_t, std::pair<int, int>> counts;  // total, open
  for (const KeyDistribution& d : distributions) {
    if (!visibleIds.contains(d.schluesselId)) continue;
    // In activeOnly mode returned distributions are skipped entirely, so every count is an open
    // count and returned ends at 0.
    if (mode == ActiveDataViewMode::activeOnly && !keyIsLentOut(d)) continue;
    auto& c = counts[d.schluesselId];
    ++c.first;
    ++data.total;
    if (keyIsLentOut(d)) {
      ++c.second;
      ++data.open;
    }
  }
  // The totals cover all visible key sets, before the search and status filters below remove rows.
  data.returned = data.total - data.open;

  for (const KeyModel& k : visible) {
    const auto it = counts.find(k.schluesselId);
    const int total = it == counts.end() ? 0 : it->second.first;
    const int open = it == counts.end() ? 0 : it->second.second;
    // The search matches the key number or description in lower case; filters.search is expected
    // to be lower case already.
    if (!filters.search.isEmpty() && !k.schluesselNummer.toLower().contains(filters.search) &&
        !k.schluesselBeschreibung.toLower().contains(filters.search))
      continue;
    // A key set counts as lent out when at least one of its counted distributions is open.
    if (!passesKeyStatus(filters.status, open > 0, lentOutText, returnedText)) continue;
    KeyOverviewRow row;
    row.key = k;
    row.total = total;
    row.open = open;
    row.returned = total - open;
    // In allData mode a key set whose distributions are all returned is dimmed; one without
    // distributions is not.
    row.dimmed = mode == ActiveDataViewMode::allData && total > 0 && open == 0;
    data.rows.append(row);
  }
  return data;
}

int keyOverviewGridHeight(int rows) {
  if (rows <= 0) return 0;
  // Caps at ten visible rows: 3 rows give 3 × 32 + 34 = 130, and 25 rows give 10 × 32 + 34 = 354.
  return std::min(std::max(rows, 1), 10) * 32 + 34;
}

namespace {

// The key set's distributions for the mode, lent out first, newest first, sorted by reference.
std::vector<const KeyDistribution*> ownDistributions(const KeyModel& key,
                                                     const std::vector<KeyDistribution>& distributions,
                                                     ActiveDataViewMode mode) {
  std::vector<const KeyDistribution*> own;
  for (const KeyDistribution& d : distributions)
    if (d.belongsTo(key) && (mode == ActiveDataViewMode::allData || keyIsLentOut(d))) own.push_back(&d);
  // Lent-out distributions come first, each group newest issue first. The pointers point into
  // `distributions`, which must outlive the result.
  const QList<const KeyDistribution*> sorted = sortedWithActiveDataFirst(
      own, [](const KeyDistribution* d) { return keyIsLentOut(*d); },
      [](const KeyDistribution* a, const KeyDistribution* b) { return newerIssueFirst(*a, *b); });
  return {sorted.begin(), sorted.end()};
}

}  // namespace

QList<KeyDistribution> keyHistoryDistributions(const KeyModel& key,
                                               const std::vector<KeyDistribution>& distributions,
                                               ActiveDataViewMode mode) {
  QList<KeyDistribution> out;
  for (const KeyDistribution* d : ownDistributions(key, distributions, mode)) out.append(*d);
  return out;
}

QString keyHistoryPerson(const KeyDistribution& distribution, const QString& unknownText) {
  const QString name = distribution.empfaengerName();
  // Every nameless distribution falls under the same unknownText person.
  return name.isEmpty() ? unknownText : name;
}

QStringList keyHistoryPersons(const QList<KeyDistribution>& distributions, const QString& unknownText) {
  QSet<QString> seen;
  QStringList persons;
  for (const KeyDistribution& d : distributions) {
    const QString person = keyHistoryPerson(d, unknownText);
    // Keeps the first occurrence of each person, then sorts by QString order, which is
    // case-sensitive.
    if (!seen.contains(person)) {
      seen.insert(person);
      persons.append(person);
    }
  }
  std::sort(persons.begin(), persons.end());
  return persons;
}

namespace {

// The distinct persons of the rows, sorted. Each name is made once per distinct pair of first and
// last name, not once per row.
QStringList distinctPersons(const std::vector<const KeyDistribution*>& distributions, const QString& unknownText) {
  // A repeated first- and last-name pair is skipped before the name is built, so keyHistoryPerson
  // runs once per pair; `seen` still removes duplicates when different pairs give the same text.
  QSet<std::pair<QString, QString>> pairs;
  QSet<QString> seen;
  QStringList persons;
  for (const KeyDistribution* d : distributions) {
    const std::pair<QString, QString> pair{d->schluesselausgabeVorname, d->schluesselausgabeNachname};
    if (pairs.contains(pair)) continue;
    pairs.insert(pair);
    const QString person = keyHistoryPerson(*d, unknownText);
    if (!seen.contains(person)) {
      seen.insert(person);
      persons.append(person);
    }
  }
  std::sort(persons.begin(), persons.end());
  return persons;
}

}  // namespace

void makeKeyHistorySearchable(KeyHistoryIndex& index, const std::map<int64_t, QString>& typeOfUse,
                              const QString& unknownText) {
  // Runs once per index: it is searchable when persons has one entry per row, which an empty
  // history already has.
  if (index.searchable()) return;
  const auto n = static_cast<qsizetype>(index.distributions.size());
  index.persons.reserve(n);
  index.personsLower.reserve(n);
  index.functionsLower.reserve(n);
  index.typesLower.reserve(n);
  // Fills four lists parallel to index.distributions, which keyHistoryRowPositions reads by the
  // same position.
  for (const KeyDistribution* d : index.distributions) {
    const QString person = keyHistoryPerson(*d, unknownText);
    index.persons.append(person);
    index.personsLower.append(person.toLower());
    index.functionsLower.append(d->schluesselausgabeFunktion.toLower());
    index.typesLower.append(keyTypeLabelOf(typeOfUse, d->txtIdBenutzungsart).toLower());
  }
}

KeyHistoryIndex keyHistoryIndex(QList<KeyDistribution> distributions,
                                const std::map<int64_t, QString>& typeOfUse, const QString& unknownText) {
  KeyHistoryIndex index;
  index.source = std::vector<KeyDistribution>(distributions.begin(), distributions.end());
  index.distributions.reserve(index.source.size());
  // The pointers are taken only after source holds the copied list, so they point into the index's
  // own storage.
  for (const KeyDistribution& d : index.source) index.distributions.push_back(&d);
  index.personOptions = distinctPersons(index.distributions, unknownText);
  makeKeyHistorySearchable(index, typeOfUse, unknownText);
  return index;
}

KeyHistoryIndex keyHistoryIndex(const KeyModel& key, const SharedList<KeyDistribution>& distributions,
                                ActiveDataViewMode mode, const QString& unknownText) {
  KeyHistoryIndex index;
  // The index shares the caller's list and is not made searchable here; makeKeyHistorySearchable
  // must run before a search or person filter is applied.
  index.source = distributions;
  index.distributions = ownDistributions(key, index.source, mode);
  index.personOptions = distinctPersons(index.distributions, unknownText);
  return index;
}

QList<int> keyHistoryRowPositions(const KeyHistoryIndex& index, const KeyGridFilters& filters,
                                  const QString& lentOutText, const QString& returnedText) {
  QList<int> rows;
  const auto n = static_cast<int>(index.distributions.size());
  rows.reserve(n);
  for (int i = 0; i < n; ++i) {
    // Matches the lower-cased person, function or type-of-use label; the per-row lists must
    // already be filled.
    if (!filters.search.isEmpty() && !index.personsLower[i].contains(filters.search) &&
        !index.functionsLower[i].contains(filters.search) && !index.typesLower[i].contains(filters.search))
      continue;
    // The person filter compares the person text as shown, the same texts personOptions offers.
    if (!filters.options.isEmpty() && !filters.options.contains(index.persons[i])) continue;
    const KeyDistribution& d = *index.distributions[i];
    if (!passesKeyStatus(filters.status, keyIsLentOut(d), lentOutText, returnedText)) continue;
    if (!passesKeyDates(d, filters)) continue;
    // Records a position into index.distributions rather than a copy of the row.
    rows.append(i);
  }
  return rows;
}

QList<KeyDistribution> keyHistoryRows(const QList<KeyDistribution>& distributions,
                                      const KeyGridFilters& filters,
                                      const std::map<int64_t, QString>& typeOfUse, const QString& unknownText,
                                      const QString& lentOutText, const QString& returnedText) {
  // Builds a fresh searchable index on every call.
  const KeyHistoryIndex index = keyHistoryIndex(distributions, typeOfUse, unknownText);
  QList<KeyDistribution> rows;
  for (const int i : keyHistoryRowPositions(index, filters, lentOutText, returnedText))
    rows.append(*index.distributions[i]);
  return rows;
}

QList<KeyDistribution> keyRecipientMatches(const QString& recipientName, int64_t keyId,
                                           const std::vector<KeyDistribution>& distributions) {
  const QString normalized = recipientName.trimmed().toLower();
  QList<KeyDistribution> matches;
  // A blank or whitespace-only name gives no matches, even when keyId is set.
  if (normalized.isEmpty()) return matches;
  for (const KeyDistribution& d : distributions) {
    const bool match =
        keyId != 0 ? d.keyId == keyId : d.keyId == 0 && d.empfaengerName().trimmed().toLower() == normalized;
    if (match) matches.append(d);
  }
  return sortedWithActiveDataFirst(matches, keyIsLentOut, newerIssueFirst);
}

std::map<int64_t, QString> keyNumbersById(const std::vector<KeyModel>& keys) {
  std::map<int64_t, QString> numbers;
  // A later key with the same id overwrites an earlier one.
  for (const KeyModel& k : keys) numbers[k.schluesselId] = k.schluesselNummer;
  return numbers;
}

QString keyRecipientLabel(const KeyDistribution& distribution, const std::map<int64_t, QString>& keyNumbers,
                          bool idFallback) {
  // Looks up schluesselId first and falls back to keyId only when the first has no number.
  if (const auto it = keyNumbers.find(distribution.schluesselId); it != keyNumbers.end()) return it->second;
  if (const auto it = keyNumbers.find(distribution.keyId); it != keyNumbers.end()) return it->second;
  return idFallback ? QString::number(distribution.schluesselId) : QString();
}

QStringList keyRecipientTypeOptions(const QList<KeyDistribution>& matches,
                                    const std::map<int64_t, QString>& typeOfUse) {
  QSet<QString> seen;
  QStringList options;
  for (const KeyDistribution& d : matches) {
    const QString label = keyTypeLabelOf(typeOfUse, d.txtIdBenutzungsart);
    // Empty labels are left out; the remaining distinct labels are sorted.
    if (!label.isEmpty() && !seen.contains(label)) {
      seen.insert(label);
      options.append(label);
    }
  }
  std::sort(options.begin(), options.end());
  return options;
}

QList<KeyDistribution> keyRecipientRows(const QList<KeyDistribution>& matches, const KeyGridFilters& filters,
                                        const std::map<int64_t, QString>& keyNumbers,
                                        const std::map<int64_t, QString>& typeOfUse,
                                        const QString& lentOutText, const QString& returnedText) {
  QList<KeyDistribution> rows;
  for (const KeyDistribution& d : matches) {
    const QString type = keyTypeLabelOf(typeOfUse, d.txtIdBenutzungsart);
    if (!filters.search.isEmpty() &&
        !keyRecipientLabel(d, keyNumbers, false).toLower().contains(filters.search) &&
        !d.schluesselausgabeFunktion.toLower().contains(filters.search) &&
        !type.toLower().contains(filters.search))
      continue;
    // In this grid the options are type-of-use labels.
    if (!filters.options.isEmpty() && !filters.options.contains(type)) continue;
    if (!passesKeyStatus(filters.status, keyIsLentOut(d), lentOutText, returnedText)) continue;
    if (!passesKeyDates(d, filters)) continue;
    rows.append(d);
  }
  return rows;
}

}  // namespace velmora
