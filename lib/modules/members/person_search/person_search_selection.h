#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/models/field_model.h"
#include "core/models/txt_model.h"
#include "modules/members/models/family_model.h"
#include "modules/members/models/person_summary_model.h"

namespace velmora {

// Field values by normalised field key, in the order they were stored (lookups that match a
// prefix or a part of a key take the first entry).
using PersonFieldValues = std::vector<std::pair<QString, QString>>;

// The person chosen in the person search with the contact data of the person and of the
// household, read through tolerant lookups of field names because every tenant names its fields
// its own way. All getters give empty text when nothing is found.
class PersonSearchSelection {
 public:
  PersonSearchSelection() = default;
  PersonSearchSelection(PersonSummaryModel summary, PersonFieldValues personValues, PersonFieldValues householdValues,
                        std::map<int64_t, TxtModel> gendersById, std::map<int64_t, TxtModel> locationsById);

  // The selection of `summary` from its household record: the person's own values and those of
  // the household it belongs to, keyed by every name of their field. Without a family or fields
  // only the summary.
  static PersonSearchSelection fromSummary(const std::optional<FamilyModel>& family,
                                           const std::vector<FieldModel>& fields,
                                           const std::vector<TxtModel>& locations, PersonSummaryModel summary,
                                           const std::vector<TxtModel>& genders = {});

  const PersonSummaryModel& summary() const { return summary_; }
  const PersonFieldValues& personValues() const { return personValues_; }
  const PersonFieldValues& householdValues() const { return householdValues_; }
  const std::map<int64_t, TxtModel>& gendersById() const { return gendersById_; }
  const std::map<int64_t, TxtModel>& locationsById() const { return locationsById_; }

  // Lookups: the exact key, else the first key starting with it, else the first key containing
  // it (those two skip keys containing an excluded key); the value trimmed, empty when none.
  QString personValue(const QString& key, const QStringList& excluded = {}) const;
  QString householdValue(const QString& key, const QStringList& excluded = {}) const;
  // The person's value, else the household's.
  QString value(const QString& key) const;
  // `value` for each key in turn; the first that is not empty.
  QString valueAny(const QStringList& keys, const QStringList& excluded = {}) const;

  QString firstName() const;
  QString lastName() const;
  QString displayName() const;
  QString salutation() const;
  QString gender() const;
  QString street() const;
  QString postalCode() const;
  QString city() const;
  QString postalCodeAndCity() const;
  QString phone() const;
  QString mobile() const;
  QString email() const;

  bool operator==(const PersonSearchSelection&) const = default;

  // Field keys: trimmed, lower case, umlauts and accents spelt out (ä → ae, é → e, ß → ss), then
  // only a-z and 0-9 kept ("E-Mail" → "email", "PLZ/Ort" → "plzort").
  static QString normalizeFieldKey(const QString& key);
  // "Frau" for a female gender ("w", "f", weiblich, Frau, female), "Herr" for a male one, else empty.
  static QString salutationFromGender(const QString& gender);

 private:
  QString locationLine() const;
  QString combinedPostalCodeAndCity() const;
  // A location value as text: a code-table id becomes its entry's postal code and town.
  QString resolveLocationText(const QString& value) const;

  PersonSummaryModel summary_;
  PersonFieldValues personValues_;
  PersonFieldValues householdValues_;
  std::map<int64_t, TxtModel> gendersById_;
  std::map<int64_t, TxtModel> locationsById_;
};

// Rules on location texts ("8001 Zürich"), shared by the selection's getters.
struct PersonLocationText {
  // Not empty, holds a four- or five-digit number and a letter.
  static bool looksLikePostalCodeAndCity(const QString& text);
  // The first four- or five-digit number; without one the trimmed text when `fallback`, else empty.
  static QString postalCodeOf(const QString& text, bool fallback);
  // The text without a leading postal code; empty when only digits are left.
  static QString townOf(const QString& text);
};

}  // namespace velmora
