#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QWidget>

class QComboBox;

namespace velmora {

// Four drop-downs, project, structure, segment and article, one above the other. A drop-down
// shows its value only when the value is among its items; one without items is disabled. The
// owner keeps the choice and feeds the levels back after every choice.
class WorktimeProjectSelector : public QWidget {
  Q_OBJECT
 public:
  struct Level {
    QString label;
    std::vector<std::pair<int64_t, QString>> items;  // id, name (server text)
    std::optional<int64_t> selected;
  };
  enum LevelIndex { project = 0, structure = 1, segment = 2, article = 3 };

  explicit WorktimeProjectSelector(QWidget* parent = nullptr);
  void setLevels(const std::array<Level, 4>& levels);
  QComboBox* combo(int level) const { return combos_[static_cast<size_t>(level)]; }

 signals:
  void chosen(int level, qint64 id);

 private:
  std::array<QComboBox*, 4> combos_{};
  std::array<QWidget*, 4> labels_{};
  bool filling_ = false;
};

}  // namespace velmora
