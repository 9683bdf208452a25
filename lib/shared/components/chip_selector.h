#pragma once

#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace velmora {

// Choice chips in a wrapping row. Tapping a chip selects exactly that one; tapping the selected
// chip keeps it. Every tap reports a copy of the selection (nothing when it is empty).
class ChipSelector : public QWidget {
  Q_OBJECT
 public:
  struct Item {
    int id = 0;
    QString label;
  };

  ChipSelector(QList<Item> items, QSet<int> selected, std::function<void(std::optional<QSet<int>>)> onChanged,
               QWidget* parent = nullptr);

  const QSet<int>& selected() const { return selected_; }
  void toggle(int id);
  QList<QPushButton*> chips() const { return chips_; }

 private:
  void refresh();

  QList<Item> items_;
  QSet<int> selected_;
  std::function<void(std::optional<QSet<int>>)> onChanged_;
  QList<QPushButton*> chips_;
};

}  // namespace velmora
