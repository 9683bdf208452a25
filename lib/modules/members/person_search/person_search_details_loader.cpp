/*
 * Builds the contact data for a person hit from the provider container. The members repository,
 * the tenant's fields, the gender table and the location tables are each fetched once, on first
 * use, and cached in the loader. buildSelection and loadAddressPreview both query the household
 * and pass it, with those cached lists, to PersonSearchSelection::fromSummary. Every coroutine
 * holds a shared_from_this reference. After its awaits the scope handle is checked, so a load
 * whose scope has ended throws instead of going on.
 */
#include "modules/members/person_search/person_search_details_loader.h"

#include "platform/state/scope_handle.h"

#include <stdexcept>
#include <utility>

#include "core/store/store_provider.h"
#include "modules/members/state/members_provider.h"
#include "platform/state/provider_container.h"

namespace velmora {

namespace {

// A load that outlives its provider scope (a reset, the end of the session) stops at its next step.
void requireScope(const platform::ScopeHandle& scope) {
  if (!scope) throw std::runtime_error("the provider scope of the person search is gone");
}

const QString& detailsLoadFailedText() {
  static const QString text = QStringLiteral("Personendaten konnten nicht geladen werden.");
  return text;
}

// A field's lookup key for the location kinds: its names joined, lower case, umlauts spelt out,
// only a-z and 0-9 kept.
QString locationLookupKey(const FieldModel& field) {
  // The three names are joined, trimmed and lower-cased, and the filter below drops the spaces:
  // "wohnort", "Wohnort" and an empty label give "wohnortwohnort".
  QString text = (field.fieldSys + QLatin1Char(' ') + field.fieldLabel + QLatin1Char(' ') + field.fieldSearchkeyLabel)
                     .trimmed()
                     .toLower();
  // Umlauts are spelt out before the filter, so their letters survive: "straße" becomes "strasse".
  text.replace(QStringLiteral("ä"), QStringLiteral("ae"))
      .replace(QStringLiteral("ö"), QStringLiteral("oe"))
      .replace(QStringLiteral("ü"), QStringLiteral("ue"))
      .replace(QStringLiteral("ß"), QStringLiteral("ss"));
  QString out;
  for (const QChar c : text)
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
      out.append(c);
  return out;
}

}  // namespace

const QStringList& PersonSearchDetailsLoader::kLocationTxtKinds() {
  static const QStringList kinds = {QStringLiteral("place"), QStringLiteral("adrline2")};
  return kinds;
}

PersonSearchDetailsLoader::PersonSearchDetailsLoader(platform::ProviderContainer& container, int64_t tenantId)
    : container_(&container), scope_(&container), tenantId_(tenantId) {}

platform::ProviderContainer& PersonSearchDetailsLoader::container() const {
  // Throws if the scope is gone, so every provider read fails once a reset or the end of the
  // session has ended it.
  requireScope(scope_);
  return *scope_.container();
}

QStringList PersonSearchDetailsLoader::locationKindsFor(const std::vector<FieldModel>& fields) {
  static const QStringList keywords = {QStringLiteral("ort"),     QStringLiteral("place"),
                                       QStringLiteral("city"),    QStringLiteral("plz"),
                                       QStringLiteral("postleitzahl"), QStringLiteral("adrline"),
                                       QStringLiteral("adresse"), QStringLiteral("addressline")};
  // Starts from the fixed kinds, so the "place" and "adrline2" tables are always read.
  QStringList kinds = kLocationTxtKinds();
  for (const FieldModel& field : fields) {
    // The field's system name is the table kind; fields without one are skipped.
    const QString kind = field.fieldSys.trimmed();
    if (kind.isEmpty()) continue;
    const QString key = locationLookupKey(field);
    bool named = false;
    // Substring match on the lookup key: the key "plzort" contains both "plz" and "ort".
    for (const QString& keyword : keywords) named = named || key.contains(keyword);
    // A table is read once even when several fields name it.
    if (named && !kinds.contains(kind)) kinds << kind;
  }
  return kinds;
}

QCoro::Task<std::shared_ptr<MembersRepository>> PersonSearchDetailsLoader::members() {
  // Keeps the loader alive across the awaits, even if the dialog drops its pointer.
  auto keep = shared_from_this();
  if (!members_) {
    auto loading = container().future(membersRepositoryProvider);
    std::shared_ptr<MembersRepository> repository = co_await std::move(loading);
    // Checked after the await, because the scope may have ended meanwhile; in that case nothing is
    // cached.
    requireScope(scope_);
    members_ = std::move(repository);
  }
  std::shared_ptr<MembersRepository> cached = members_;  // a copy: co_return moves what it is given
  co_return cached;
}

QCoro::Task<std::vector<FieldModel>> PersonSearchDetailsLoader::fields() {
  auto keep = shared_from_this();
  if (!fields_) {
    auto loading = container().future(fieldsProvider);
    std::vector<FieldModel> list = co_await std::move(loading);
    requireScope(scope_);
    fields_ = std::move(list);
  }
  std::vector<FieldModel> cached = *fields_;  // a copy: co_return moves what it is given
  co_return cached;
}

QCoro::Task<std::vector<TxtModel>> PersonSearchDetailsLoader::txtsOrEmpty(QString kind) {
  auto keep = shared_from_this();
  // A failed read ends in an empty list, but only while the scope lives; otherwise the scope check
  // throws.
  try {
    co_return co_await container().future(txtsProvider(kind));
  } catch (...) {
  }
  requireScope(scope_);
  co_return std::vector<TxtModel>{};
}

QCoro::Task<std::vector<TxtModel>> PersonSearchDetailsLoader::genders() {
  auto keep = shared_from_this();
  // Read through txtsOrEmpty, so an unreadable gender table is cached as empty and not read again.
  if (!genders_) genders_ = co_await txtsOrEmpty(QStringLiteral("bw_geschlecht"));
  std::vector<TxtModel> cached = *genders_;  // a copy: co_return moves what it is given
  co_return cached;
}

QCoro::Task<std::vector<TxtModel>> PersonSearchDetailsLoader::locations(std::vector<FieldModel> fields) {
  auto keep = shared_from_this();
  // The kinds come from the fields of the first call; later calls reuse that result whatever
  // fields they pass.
  if (!locations_) {
    std::vector<TxtModel> all;
    for (const QString& kind : locationKindsFor(fields)) {
      // Awaited in a statement of its own, not inside the loop's range (g++ 12 and coroutines).
      auto loading = txtsOrEmpty(kind);
      std::vector<TxtModel> txts = co_await std::move(loading);
      // Entries of all kinds are joined into one list; when ids repeat across tables, the later
      // entry wins in PersonSearchSelection.
      for (TxtModel& entry : txts) all.push_back(std::move(entry));
    }
    locations_ = std::move(all);
  }
  std::vector<TxtModel> cached = *locations_;  // a copy: co_return moves what it is given
  co_return cached;
}

QCoro::Task<PersonSearchSelection> PersonSearchDetailsLoader::buildSelection(ResultPersonModel hit) {
  auto keep = shared_from_this();
  // The household is queried anew for every hit; only the repository and the lists are cached.
  auto repository = co_await members();
  const auto family = co_await repository->queryFamily(tenantId_, hit.bwId());
  requireScope(scope_);
  // A failure and an empty household both throw, with the backend's message when it sent a
  // non-empty one.
  if (family.isFailure() || !family.data()) {
    const auto message = family.message();
    throw std::runtime_error((message && !message->isEmpty() ? *message : detailsLoadFailedText()).toStdString());
  }
  // Awaited in order; the locations need the field list to choose their tables.
  std::vector<FieldModel> fieldList = co_await fields();
  std::vector<TxtModel> genderList = co_await genders();
  std::vector<TxtModel> locationList = co_await locations(fieldList);
  co_return PersonSearchSelection::fromSummary(family.data(), fieldList, locationList, hit.model, genderList);
}

QCoro::Task<QString> PersonSearchDetailsLoader::loadAddressPreview(ResultPersonModel hit) {
  auto keep = shared_from_this();
  auto repository = co_await members();
  const auto family = co_await repository->queryFamily(tenantId_, hit.bwId());
  requireScope(scope_);
  // Unlike buildSelection, a household that cannot be loaded gives an empty preview instead of
  // throwing.
  if (family.isFailure() || !family.data()) co_return QString();
  std::vector<FieldModel> fieldList = co_await fields();
  std::vector<TxtModel> locationList = co_await locations(fieldList);
  const PersonSearchSelection selection =
      PersonSearchSelection::fromSummary(family.data(), fieldList, locationList, hit.model);
  QStringList parts;
  // Empty and repeated parts are dropped: a street and a location both reading "8001 Zürich" give
  // "8001 Zürich" once.
  for (const QString& part : {selection.street().trimmed(), selection.postalCodeAndCity().trimmed()})
    if (!part.isEmpty() && !parts.contains(part)) parts << part;
  co_return parts.join(QStringLiteral(", "));
}

}  // namespace velmora
