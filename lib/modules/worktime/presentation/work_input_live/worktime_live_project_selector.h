#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "modules/worktime/models/project_model.h"

class QPushButton;

namespace velmora {

class AppDialog;
class WorktimeProjectSelector;

// The project article chosen for the live timer: four ids.
struct LiveProjectChoice {
  std::optional<int64_t> project;
  std::optional<int64_t> structure;
  std::optional<int64_t> segment;
  std::optional<int64_t> article;
  bool operator==(const LiveProjectChoice&) const = default;
};

// The project choice of the live capture: four cascading drop-downs, a cancel button and a button
// that switches (while a recording runs) or selects. Choosing a level clears the levels below and
// takes a level's only candidate by itself.
class WorktimeLiveProjectSelector : public QWidget {
  Q_OBJECT
 public:
  using Callback = std::function<QCoro::Task<void>(bool active, LiveProjectChoice choice)>;
  struct Lists {
    std::vector<ProjectModel> projects;
    std::vector<ProjectStructureModel> structures;
    std::vector<ProjectSegmentModel> segments;
    std::vector<ProjectArticleModel> articles;
  };

  WorktimeLiveProjectSelector(Lists lists, LiveProjectChoice initial, bool active, Callback onSelected,
                              AppDialog* dialog, QWidget* parent = nullptr);

  const LiveProjectChoice& choice() const { return choice_; }
  bool canConfirm() const;
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* cancelButton() const { return cancel_; }
  WorktimeProjectSelector* selector() const { return selector_; }

  // Chooses on one level (0 project .. 3 article), as the drop-down does.
  void choose(int level, int64_t id);

 private:
  void render();
  QCoro::Task<void> confirm();

  Lists lists_;
  LiveProjectChoice choice_;
  bool active_;
  Callback onSelected_;
  AppDialog* dialog_;
  WorktimeProjectSelector* selector_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* confirm_ = nullptr;
  bool confirming_ = false;
};

}  // namespace velmora
