#pragma once

#include <memory>
#include <vector>

#include <QAbstractListModel>

#include "modules/members/models/person_summary_model.h"

namespace velmora {

// The persons of a group for a list view: one row per person, the title "first last" and the
// birth date "dd.MM.yyyy" as subtitle, both plain text. The rows share the list they are given;
// nothing is computed per row until the view asks for it.
class MembersListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using Persons = std::shared_ptr<const std::vector<PersonSummaryModel>>;

  enum Role { SubtitleRole = Qt::UserRole + 1, PersonIdRole };

  explicit MembersListModel(QObject* parent = nullptr);

  void setPersons(Persons persons);
  const Persons& persons() const { return persons_; }
  const PersonSummaryModel* personAt(int row) const;
  // The row of the person, or -1.
  int rowOf(int64_t bwId) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  static QString title(const PersonSummaryModel& person);
  static QString subtitle(const PersonSummaryModel& person);

 private:
  Persons persons_;
};

}  // namespace velmora
