#pragma once

#include <cstdint>
#include <functional>

#include <QWidget>

#include "core/utils/localized_text.h"
#include "modules/members/models/result_person_model.h"

class QLabel;

namespace velmora {

class ElidedLabel;

// One hit: person icon, name, birth date and, when known, the address preview. A tap, or Enter or
// Space while it has the focus, chooses it unless the tile is disabled (while a choice is being
// loaded).
class PersonSearchResultTile : public QWidget {
  Q_OBJECT
 public:
  // The birth date shows in the numeric date of `language`, as in the member list and detail.
  PersonSearchResultTile(const ResultPersonModel& hit, const QString& preview, std::function<void()> onTap,
                         AppLanguage language = AppLanguage::de, QWidget* parent = nullptr);

  ElidedLabel* titleLabel() const { return title_; }
  ElidedLabel* subtitleLabel() const { return subtitle_; }
  // Null while the preview is blank.
  ElidedLabel* previewLabel() const { return preview_; }
  int64_t personId() const { return personId_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::function<void()> onTap_;
  int64_t personId_ = 0;
  ElidedLabel* title_ = nullptr;
  ElidedLabel* subtitle_ = nullptr;
  ElidedLabel* preview_ = nullptr;
  bool hovered_ = false;
};

}  // namespace velmora
