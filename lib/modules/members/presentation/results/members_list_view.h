#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "modules/members/presentation/results/members_list_model.h"

class QLabel;
class QListView;
class QStackedLayout;

namespace velmora {

// The member list of a group: the group's title above the persons (one painted row each, uniform
// heights, so that a group of 100,000 persons shows at once), or a progress indicator, a message
// or the empty placeholder in their place. A click on a row reports the person.
class MembersListView : public QWidget {
  Q_OBJECT
 public:
  explicit MembersListView(QWidget* parent = nullptr);

  void showBusy();
  void showMessage(const QString& text);
  // The persons under the title; an empty list shows the placeholder with its title and text.
  void showPersons(const QString& title, MembersListModel::Persons persons, const QString& emptyTitle,
                   const QString& emptyMessage);
  // Marks the person's row (none: no row) without reporting it.
  void setSelectedPerson(std::optional<int64_t> bwId);

  QListView* listView() const { return list_; }
  MembersListModel* model() const { return model_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* messageLabel() const { return message_; }

  std::function<void(const PersonSummaryModel&)> onPersonSelected;

 private:
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  QLabel* message_ = nullptr;
  QWidget* listPage_ = nullptr;
  QLabel* title_ = nullptr;
  QListView* list_ = nullptr;
  MembersListModel* model_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyMessage_ = nullptr;
  bool selecting_ = false;
};

}  // namespace velmora
