#pragma once

#include <QToolButton>

namespace velmora {

// A floating "add" button with rounded-rectangle shape (radius 12).
class MobileFloatingActionButton : public QToolButton {
  Q_OBJECT
 public:
  explicit MobileFloatingActionButton(const QString& tooltip, QWidget* parent = nullptr);
};

}  // namespace velmora
