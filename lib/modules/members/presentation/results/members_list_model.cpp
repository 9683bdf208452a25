/*
 * Serves a shared, read-only list of persons to a list view, one row per entry. setPersons swaps
 * the whole list inside a model reset. data() builds the title, tooltip, subtitle and id on each
 * request from the entry at that row.
 */
#include "modules/members/presentation/results/members_list_model.h"

namespace velmora {

MembersListModel::MembersListModel(QObject* parent) : QAbstractListModel(parent) {}

void MembersListModel::setPersons(Persons persons) {
  beginResetModel();
  persons_ = std::move(persons);
  endResetModel();
}

const PersonSummaryModel* MembersListModel::personAt(int row) const {
  // A null list and an out-of-range row both yield nullptr, so data() returns an empty QVariant
  // for them.
  if (!persons_ || row < 0 || row >= static_cast<int>(persons_->size())) return nullptr;
  return &(*persons_)[static_cast<std::size_t>(row)];
}

int MembersListModel::rowOf(int64_t bwId) const {
  if (!persons_) return -1;
  // A linear scan: if an id occurs twice, the first row wins.
  for (std::size_t i = 0; i < persons_->size(); ++i)
    if ((*persons_)[i].bwId == bwId) return static_cast<int>(i);
  return -1;
}

int MembersListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !persons_) return 0;
  return static_cast<int>(persons_->size());
}

QString MembersListModel::title(const PersonSummaryModel& person) {
  return person.firstName + QLatin1Char(' ') + person.lastName;
}

QString MembersListModel::subtitle(const PersonSummaryModel& person) {
  if (!person.birthDate) return {};
  // Example: a birth date of 5 March 1990 gives "05.03.1990". Day and month are padded to two
  // digits; the year is not padded.
  return QStringLiteral("%1.%2.%3")
      .arg(person.birthDate->day(), 2, 10, QLatin1Char('0'))
      .arg(person.birthDate->month(), 2, 10, QLatin1Char('0'))
      .arg(person.birthDate->year());
}

QVariant MembersListModel::data(const QModelIndex& index, int role) const {
  const PersonSummaryModel* person = personAt(index.row());
  if (!person || index.column() != 0) return {};
  switch (role) {
    case Qt::DisplayRole:
      return title(*person);
    case Qt::ToolTipRole:
      return title(*person).toHtmlEscaped();
    case SubtitleRole:
      return subtitle(*person);
    case PersonIdRole:
      return QVariant::fromValue<qlonglong>(person->bwId);
    default:
      return {};
  }
}

}  // namespace velmora
