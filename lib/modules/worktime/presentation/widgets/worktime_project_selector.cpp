/*
 * Builds four labelled combo boxes in one column and turns a user's pick into chosen(level, id).
 * setLevels refills labels, items and current indexes from the owner's data, with filling_ set so
 * the handler ignores those programmatic changes. Each item stores its id as qint64 item data,
 * which the handler reads back.
 */
#include "modules/worktime/presentation/widgets/worktime_project_selector.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "core/utils/server_text.h"

namespace velmora {

WorktimeProjectSelector::WorktimeProjectSelector(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("worktimeProjectSelector"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(4);
  static const char* const names[] = {"worktimeProjectCombo", "worktimeStructureCombo",
                                      "worktimeSegmentCombo", "worktimeArticleCombo"};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(names[i]));
    combo->setFocusPolicy(Qt::StrongFocus);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Width is reserved for 24 characters so the column does not resize with item names.
    combo->setMinimumContentsLength(24);
    label->setBuddy(combo);
    column->addWidget(label);
    column->addWidget(combo);
    if (i < 3) column->addSpacing(8);
    labels_[static_cast<size_t>(i)] = label;
    combos_[static_cast<size_t>(i)] = combo;
    // activated fires on user selection; an index below 0 or an item without data emits nothing.
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this, i, combo](int index) {
      if (filling_ || index < 0) return;
      const QVariant id = combo->itemData(index);
      if (id.isValid()) emit chosen(i, id.toLongLong());
    });
  }
}

void WorktimeProjectSelector::setLevels(const std::array<Level, 4>& levels) {
  filling_ = true;
  for (size_t i = 0; i < 4; ++i) {
    const Level& level = levels[i];
    static_cast<QLabel*>(labels_[i])->setText(level.label);
    QComboBox* combo = combos_[i];
    combo->clear();
    int current = -1;
    for (const auto& [id, name] : level.items) {
      combo->addItem(shortenedText(name, 200), QVariant::fromValue<qint64>(id));
      // If several items share the selected id, the last one becomes current; no match leaves
      // index -1, showing nothing.
      if (level.selected && *level.selected == id) current = combo->count() - 1;
    }
    combo->setCurrentIndex(current);
    combo->setEnabled(!level.items.empty());
    combo->setAccessibleName(level.label);
  }
  filling_ = false;
}

}  // namespace velmora
