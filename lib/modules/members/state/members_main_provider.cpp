/*
 * Loads and holds the detail of a person, keyed per person and tenant. build() reads the household
 * first and fails the whole load when it is missing or empty. It then reads the status and gender
 * tables, joins view fields to fields by id into the visible placed fields, reads one code table
 * per distinct combo system name, and picks the member to show. A failed code table read shows an
 * error and leaves that table empty, while a failing field store fails the load.
 * selectPersonInFamily() later swaps the shown member through copyWith().
 */
#include "modules/members/state/members_main_provider.h"

#include <QStringList>
#include <stdexcept>
#include <unordered_map>
#include <QSet>

#include "core/data/repository_helpers.h"
#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/store/store_provider.h"
#include "core/utils/localized_text.h"
#include "modules/members/domain/field_grid_layout.h"
#include "modules/members/state/members_provider.h"

namespace velmora {

namespace {

// The user-visible failure of a detail load.
class MembersMainLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ids only, e.g. "[3, 7]"; an empty table gives "[]".
QString membersTxtListText(const std::vector<TxtModel>& txts) {
  QStringList ids;
  for (const TxtModel& txt : txts) ids << QString::number(txt.id);
  return QLatin1Char('[') + ids.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// A field placed past the rows or columns a grid lays out shows at its edge; the log says which.
void logPlacedPastTheGrid(const ViewFieldModel& viewField) {
  const FieldGridPlacement placement{.row = viewField.row,
                                     .rowSpan = viewField.rowSpan,
                                     .column = viewField.column,
                                     .columnSpan = viewField.columnSpan};
  // Nothing is logged for a field inside the grid.
  if (!FieldGridLayout::exceedsGrid(placement)) return;
  AppLogger::warning(
      QStringLiteral("Feld am Rand des Rasters gezeigt: seine Position liegt außerhalb des Rasters"),
      {.data = {{QStringLiteral("viewFieldId"), QVariant::fromValue<qlonglong>(viewField.id)},
                {QStringLiteral("fieldId"), QVariant::fromValue<qlonglong>(viewField.fieldId)},
                {QStringLiteral("row"), viewField.row},
                {QStringLiteral("rowSpan"), viewField.rowSpan},
                {QStringLiteral("column"), viewField.column},
                {QStringLiteral("columnSpan"), viewField.columnSpan}},
       .source = QStringLiteral("MembersMainNotifier")});
}

}  // namespace

// The cleared members are reset even when `changes` holds nothing.
MembersMainState MembersMainState::copyWith(const Changes& changes) const {
  MembersMainState next = *this;
  if (changes.selectedHouseholdMember) next.selectedHouseholdMember = *changes.selectedHouseholdMember;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  next.selectedPerson.reset();
  next.errorMessage.reset();
  return next;
}

// Keeps the order of `resolvedViewFields`; only `isHh` decides between household and person.
std::vector<ResolvedViewFieldModel> MembersMainState::fields(bool household) const {
  std::vector<ResolvedViewFieldModel> result;
  for (const ResolvedViewFieldModel& field : resolvedViewFields)
    if (field.viewField.isHh == household) result.push_back(field);
  return result;
}

// Counts for the household, not its entries, so the text stays short.
QString MembersMainState::toString() const {
  QStringList kinds;
  for (const auto& [kind, txts] : txtMap) kinds << kind + QLatin1Char('=') + membersTxtListText(txts);
  return QStringLiteral(
             "MembersMainState(family: %1 entries / %2 values, selectedHouseholdMember: %3, genders: %4, "
             "hhbwStates: %5, txtMap: {%6}, resolvedViewFields: %7, selectedPerson: %8, isLoading: %9, "
             "errorMessage: %10)")
      .arg(family.entries.size())
      .arg(family.datas.size())
      .arg(selectedHouseholdMember.keyIdBw)
      .arg(membersTxtListText(genders), membersTxtListText(hhbwStates), kinds.join(QStringLiteral(", ")))
      .arg(resolvedViewFields.size())
      .arg(selectedPerson ? QString::number(selectedPerson->bwId) : QStringLiteral("null"))
      .arg(isLoading ? QStringLiteral("true") : QStringLiteral("false"))
      .arg(errorMessage.value_or(QStringLiteral("null")));
}

QCoro::Task<MembersMainState> MembersMainNotifier::build() {
  auto self = keepSelf();
  // Copied to a local so the coroutine uses this value across its suspensions.
  const MembersMainKey key = key_;
  const AppLocalizations& l10n = *ref().read(appLocalizationsProvider);
  // A failure is told only while the person's parish is the one shown (the bus is looked up at
  // each use: nothing of the container is held across a suspension); the detail keeps its failure
  // for when that parish shows again.
  const TenantScope parish(&ref().container(), key.tenantId);
  // The scope is copied into the lambda, and `mounted()` is checked at each call, so a notifier no
  // longer in use shows nothing.
  const auto showError = [this, parish](const QString& message) {
    if (mounted()) parish.showError(message);
  };
  const auto text = [&](const char* de, const char* en, const char* fr, const char* it) {
    return localizedText(l10n, QString::fromUtf8(de), QString::fromUtf8(en), QString::fromUtf8(fr),
                         QString::fromUtf8(it));
  };

  // 1. The household.
  const std::shared_ptr<MembersRepository> repository = co_await ref().future(membersRepositoryProvider);
  const RepoResult<FamilyModel> familyResult = co_await repository->queryFamily(key.tenantId, key.bwKeyId);
  // An answer with no data or no entries fails like an error, since step 7 needs at least one
  // entry.
  if (familyResult.isFailure() || !familyResult.data() || familyResult.data()->entries.empty()) {
    const QString message = text("Die Familiendaten konnten nicht geladen werden.", "The family data could not be loaded.",
                                 "Les données familiales n’ont pas pu être chargées.",
                                 "Non è stato possibile caricare i dati della famiglia.");
    // An unreachable server shows no message, and neither does an empty household; each still
    // fails the load below.
    if (!repo::isUnreachable(familyResult) && (familyResult.isFailure() || !familyResult.data()))
      showError(message);
    // Thrown in every failing case, so the state holds the error, with the message as its text.
    throw MembersMainLoadError(message.toStdString());
  }
  MembersMainState state;
  state.family = *familyResult.data();

  // The session keeps the code tables it read, and a read that failed as well: each detail that
  // needs a table whose read failed reads it again, so one refusal does not empty the status dots,
  // genders or options of every later person.
  const auto readAgainIfFailed = [this](const QString& kind) {
    // Invalidating a failed table makes the next future read it again; a table read once with
    // success is taken as kept.
    if (ref().container().read(txtsProvider(kind)).hasError())
      ref().container().invalidate(txtsProvider(kind));
  };

  // 2., 3. Status and gender texts; a table that cannot be read stays empty.
  const auto readTxts = [this, &showError, &readAgainIfFailed](
                            QString kind, QString failure) -> QCoro::Task<std::vector<TxtModel>> {
    try {
      readAgainIfFailed(kind);
      // Any exception from the read lands in the catch, which shows `failure` and yields an empty
      // table.
      co_return co_await ref().future(txtsProvider(kind));
    } catch (...) {
      showError(failure);
      co_return std::vector<TxtModel>{};
    }
  };
  state.hhbwStates = co_await readTxts(
      QStringLiteral("hhbw_status"),
      text("Die Statustexte konnten nicht geladen werden.", "The status texts could not be loaded.",
           "Les textes de statut n’ont pas pu être chargés.", "Non è stato possibile caricare i testi di stato."));
  state.genders = co_await readTxts(
      QStringLiteral("bw_geschlecht"),
      text("Die Geschlechtstexte konnten nicht geladen werden.", "The gender texts could not be loaded.",
           "Les textes de genre n’ont pas pu être chargés.",
           "Non è stato possibile caricare i testi relativi al genere."));

  // 4., 5. The placed fields; a failing store fails the load.
  const std::vector<ViewFieldModel> viewFields = co_await ref().future(viewFieldsProvider);
  const std::vector<FieldModel> fields = co_await ref().future(fieldsProvider);
  // Points into `fields`, which is neither changed nor dropped until build() returns.
  std::unordered_map<int64_t, const FieldModel*> fieldsById;
  for (const FieldModel& field : fields) fieldsById.emplace(field.id, &field);
  for (const ViewFieldModel& viewField : viewFields) {
    const auto found = fieldsById.find(viewField.fieldId);
    // A view field whose field id is unknown is skipped without a log entry.
    if (found == fieldsById.end()) continue;
    ResolvedViewFieldModel resolved{viewField, *found->second};
    // Hidden fields are skipped before the log, so only shown fields are reported past the grid.
    if (!resolved.isVisible()) continue;
    logPlacedPastTheGrid(viewField);
    state.resolvedViewFields.push_back(std::move(resolved));
  }

  // 6. The code tables of the visible combo fields, by the field's system name.
  QSet<QString> kinds;
  for (const ResolvedViewFieldModel& resolved : state.resolvedViewFields) {
    if (!resolved.isCombo()) continue;
    const QString kind = resolved.field.fieldSys;
    // Several combo fields sharing one system name read their table once.
    if (kinds.contains(kind)) continue;
    kinds.insert(kind);
    try {
      readAgainIfFailed(kind);
      // On a failure `txtMap` gets no entry for the kind, so its combo fields show no options.
      state.txtMap[kind] = co_await ref().future(txtsProvider(kind));
    } catch (...) {
      showError(localizedText(l10n, QStringLiteral("TXT \"%1\" konnte nicht geladen werden.").arg(kind),
                                  QStringLiteral("TXT \"%1\" could not be loaded.").arg(kind),
                                  QStringLiteral("Le TXT \"%1\" n’a pas pu être chargé.").arg(kind),
                                  QStringLiteral("Non è stato possibile caricare il TXT \"%1\".").arg(kind)));
    }
  }

  // 7. The member asked for, else the first of the household.
  state.selectedHouseholdMember = state.family.entries.front();
  // The household check above ensures there is a first entry; a key found later replaces it.
  for (const HouseholdMemberModel& entry : state.family.entries) {
    if (entry.keyIdBw == key.bwKeyId) {
      state.selectedHouseholdMember = entry;
      break;
    }
  }
  state.isLoading = false;
  co_return state;
}

void MembersMainNotifier::selectPersonInFamily(const HouseholdMemberModel& member) {
  const auto& current = state();
  // Null while the first load runs or after it failed.
  const MembersMainState* value = current.valueOrNull();
  if (!value) {
    // A failed load raises its error again to the caller.
    if (current.hasError()) std::rethrow_exception(current.error());
    return;
  }
  // copyWith() also clears `selectedPerson` and `errorMessage` for the new member.
  setState(platform::AsyncValue<MembersMainState>::data(
      value->copyWith({.selectedHouseholdMember = member, .isLoading = false})));
}

// One notifier per MembersMainKey, kept alive.
const platform::AsyncNotifierProviderFamily<MembersMainNotifier, MembersMainKey> membersMainProvider(
    platform::ProviderOptions{.name = "membersMainProvider", .keepAlive = true});

}  // namespace velmora
