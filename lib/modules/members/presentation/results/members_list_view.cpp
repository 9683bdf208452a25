/*
 * Builds a three-page stack: a busy indicator, a centred message, and a page with the group title
 * over either the person list or the empty placeholder. showBusy, showMessage and showPersons
 * switch between the pages. A person picked in the list is reported through onPersonSelected.
 * showPersons and setSelectedPerson change the model or selection with selecting_ set, so these
 * changes made in code are not reported as picks.
 */
#include "modules/members/presentation/results/members_list_view.h"

#include <QLabel>
#include <QListView>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/widgets/circular_progress_indicator.h"
#include "modules/members/presentation/results/members_list_delegate.h"
#include "shared/theme/app_icons.h"

namespace velmora {

namespace {

// Labels made here show plain text, centred and wrapped, so message text is never read as markup.
QLabel* membersListLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

}  // namespace

MembersListView::MembersListView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("membersListView"));
  stack_ = new QStackedLayout(this);

  busy_ = new QWidget(this);
  auto* busyLayout = new QVBoxLayout(busy_);
  busyLayout->addWidget(new CircularProgressIndicator(32, busy_), 0, Qt::AlignCenter);
  stack_->addWidget(busy_);

  message_ = membersListLabel(this, "membersListMessage");
  stack_->addWidget(message_);

  listPage_ = new QWidget(this);
  auto* column = new QVBoxLayout(listPage_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  title_ = new QLabel(listPage_);
  title_->setObjectName(QStringLiteral("membersListTitle"));
  title_->setTextFormat(Qt::PlainText);
  title_->setContentsMargins(16, 10, 16, 10);
  QFont titleFont = title_->font();
  titleFont.setPixelSize(16);
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  column->addWidget(title_);

  model_ = new MembersListModel(this);
  list_ = new QListView(listPage_);
  list_->setObjectName(QStringLiteral("membersList"));
  list_->setFrameShape(QFrame::NoFrame);
  // Same height for every row: the view lays out 100,000 rows without asking for each size.
  list_->setUniformItemSizes(true);
  // SinglePass lays out all rows at once rather than in batches.
  list_->setLayoutMode(QListView::SinglePass);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setItemDelegate(new MembersListDelegate(list_));
  list_->setModel(model_);
  column->addWidget(list_, 1);

  empty_ = new QWidget(listPage_);
  empty_->setObjectName(QStringLiteral("membersListEmpty"));
  auto* emptyLayout = new QVBoxLayout(empty_);
  emptyLayout->addStretch(1);
  auto* icon = new QLabel(empty_);
  icon->setPixmap(AppIcons::pixmap(0xE491, 48, palette().color(QPalette::PlaceholderText)));
  icon->setAlignment(Qt::AlignCenter);
  emptyLayout->addWidget(icon);
  emptyTitle_ = membersListLabel(empty_, "membersListEmptyTitle");
  emptyMessage_ = membersListLabel(empty_, "membersListEmptyMessage");
  emptyLayout->addWidget(emptyTitle_);
  emptyLayout->addWidget(emptyMessage_);
  emptyLayout->addStretch(2);
  column->addWidget(empty_, 1);
  stack_->addWidget(listPage_);

  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // Skipped while selecting_ is set, so model resets and setSelectedPerson do not come
            // back as user choices. An invalid index arrives when the selection is cleared.
            if (selecting_ || !current.isValid()) return;
            const PersonSummaryModel* person = model_->personAt(current.row());
            if (person && onPersonSelected) onPersonSelected(*person);
          });
  // A click on the row already current reports it again (the route may have moved on).
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (selecting_ || !index.isValid() || index != list_->currentIndex()) return;
    const PersonSummaryModel* person = model_->personAt(index.row());
    if (person && onPersonSelected) onPersonSelected(*person);
  });
  // The view starts on the busy page until the owner shows a message or persons.
  showBusy();
}

void MembersListView::showBusy() { stack_->setCurrentWidget(busy_); }

void MembersListView::showMessage(const QString& text) {
  message_->setText(text);
  stack_->setCurrentWidget(message_);
}

void MembersListView::showPersons(const QString& title, MembersListModel::Persons persons, const QString& emptyTitle,
                                  const QString& emptyMessage) {
  title_->setText(title);
  // The model is reset only for a different list pointer. Passing the same shared list again keeps
  // the rows, scroll position and selection as they are.
  if (model_->persons() != persons) {
    // selecting_ covers the reset, which can move the current index, so that move is not reported.
    selecting_ = true;
    model_->setPersons(persons);
    selecting_ = false;
  }
  // A null list counts as empty: the placeholder shows and the list is hidden.
  const bool empty = !persons || persons->empty();
  emptyTitle_->setText(emptyTitle);
  emptyMessage_->setText(emptyMessage);
  list_->setVisible(!empty);
  empty_->setVisible(empty);
  stack_->setCurrentWidget(listPage_);
}

void MembersListView::setSelectedPerson(std::optional<int64_t> bwId) {
  selecting_ = true;
  // An id missing from the current list gives row -1, which clears the selection just as no id
  // does.
  const int row = bwId ? model_->rowOf(*bwId) : -1;
  if (row < 0) {
    list_->selectionModel()->clear();
  } else {
    const QModelIndex index = model_->index(row);
    // ClearAndSelect moves both the current row and the selection, so currentRowChanged fires;
    // selecting_ keeps it from being reported.
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  }
  selecting_ = false;
}

}  // namespace velmora
