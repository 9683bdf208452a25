#include "modules/members/person_search/person_search_details_loader.h"

#include <stdexcept>
#include <utility>

#include "core/store/store_provider.h"
#include "core/services/grpc/providers/grpc_client_provider.h"
#include "modules/members/data/members_repository.h"
#include "platform/state/provider_container.h"

namespace velmora {

namespace {

const QString& detailsLoadFailedText() {
  static const QString text = QStringLiteral("Personendaten konnten nicht geladen werden.");
  return text;
}

// A field's lookup key for the location kinds: its names joined, lower case, umlauts spelt out,
// only a-z and 0-9 kept.
QString locationLookupKey(const FieldModel& field) {
  QString text = (field.fieldSys + QLatin1Char(' ') + field.fieldLabel + QLatin1Char(' ') + field.fieldSearchkeyLabel)
                     .trimmed()
                     .toLower();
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
    : container_(&container), tenantId_(tenantId) {}

QStringList PersonSearchDetailsLoader::locationKindsFor(const std::vector<FieldModel>& fields) {
  static const QStringList keywords = {QStringLiteral("ort"),     QStringLiteral("place"),
                                       QStringLiteral("city"),    QStringLiteral("plz"),
                                       QStringLiteral("postleitzahl"), QStringLiteral("adrline"),
                                       QStringLiteral("adresse"), QStringLiteral("addressline")};
  QStringList kinds = kLocationTxtKinds();
  for (const FieldModel& field : fields) {
    const QString kind = field.fieldSys.trimmed();
    if (kind.isEmpty()) continue;
    const QString key = locationLookupKey(field);
    bool named = false;
    for (const QString& keyword : keywords) named = named || key.contains(keyword);
    // A table is read once even when several fields name it.
    if (named && !kinds.contains(kind)) kinds << kind;
  }
  return kinds;
}

MembersRepository& PersonSearchDetailsLoader::members() {
  if (!members_) members_ = std::make_shared<MembersRepository>(container_->read(grpcGatewayProvider));
  return *members_;
}

QCoro::Task<std::vector<FieldModel>> PersonSearchDetailsLoader::fields() {
  auto keep = shared_from_this();
  if (!fields_) fields_ = co_await container_->future(fieldsProvider);
  co_return *fields_;
}

QCoro::Task<std::vector<TxtModel>> PersonSearchDetailsLoader::txtsOrEmpty(QString kind) {
  auto keep = shared_from_this();
  try {
    co_return co_await container_->future(txtsProvider(kind));
  } catch (...) {
  }
  co_return std::vector<TxtModel>{};
}

QCoro::Task<std::vector<TxtModel>> PersonSearchDetailsLoader::genders() {
  auto keep = shared_from_this();
  if (!genders_) genders_ = co_await txtsOrEmpty(QStringLiteral("bw_geschlecht"));
  co_return *genders_;
}

QCoro::Task<std::vector<TxtModel>> PersonSearchDetailsLoader::locations(std::vector<FieldModel> fields) {
  auto keep = shared_from_this();
  if (!locations_) {
    std::vector<TxtModel> all;
    for (const QString& kind : locationKindsFor(fields)) {
      for (TxtModel& entry : co_await txtsOrEmpty(kind)) all.push_back(std::move(entry));
    }
    locations_ = std::move(all);
  }
  co_return *locations_;
}

QCoro::Task<PersonSearchSelection> PersonSearchDetailsLoader::buildSelection(ResultPersonModel hit) {
  auto keep = shared_from_this();
  const auto family = co_await members().queryFamily(tenantId_, hit.bwId());
  if (family.isFailure() || !family.data()) {
    const auto message = family.message();
    throw std::runtime_error((message && !message->isEmpty() ? *message : detailsLoadFailedText()).toStdString());
  }
  std::vector<FieldModel> fieldList = co_await fields();
  std::vector<TxtModel> genderList = co_await genders();
  std::vector<TxtModel> locationList = co_await locations(fieldList);
  co_return PersonSearchSelection::fromSummary(family.data(), fieldList, locationList, hit.model, genderList);
}

QCoro::Task<QString> PersonSearchDetailsLoader::loadAddressPreview(ResultPersonModel hit) {
  auto keep = shared_from_this();
  const auto family = co_await members().queryFamily(tenantId_, hit.bwId());
  if (family.isFailure() || !family.data()) co_return QString();
  std::vector<FieldModel> fieldList = co_await fields();
  std::vector<TxtModel> locationList = co_await locations(fieldList);
  const PersonSearchSelection selection =
      PersonSearchSelection::fromSummary(family.data(), fieldList, locationList, hit.model);
  QStringList parts;
  for (const QString& part : {selection.street().trimmed(), selection.postalCodeAndCity().trimmed()})
    if (!part.isEmpty() && !parts.contains(part)) parts << part;
  co_return parts.join(QStringLiteral(", "));
}

}  // namespace velmora
