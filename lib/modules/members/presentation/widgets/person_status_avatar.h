#pragma once

#include <QColor>
#include <QWidget>

namespace velmora {

// A person's icon in a circle with a status dot at the lower right; drawn for a 44 square and
// scaled to the widget's size.
class PersonStatusAvatar : public QWidget {
  Q_OBJECT
 public:
  PersonStatusAvatar(char32_t icon, const QColor& statusColor, int size, QWidget* parent = nullptr);

  char32_t icon() const { return icon_; }
  QColor statusColor() const { return statusColor_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  char32_t icon_;
  QColor statusColor_;
};

}  // namespace velmora
