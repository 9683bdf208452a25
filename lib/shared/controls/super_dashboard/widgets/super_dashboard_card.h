#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;

namespace velmora {

class SuperDashboard;

// One card of the dashboard grid: a rounded surface with a header (in edit mode a drag handle and
// a switch for its visibility), a divider and the content its builder made. In edit mode it takes
// the keyboard focus and starts a drag when the pointer moves it.
class SuperDashboardCard : public QWidget {
  Q_OBJECT
 public:
  enum class DropMarker { none, before, after };

  SuperDashboardCard(SuperDashboard* dashboard, const QString& id, QWidget* content,
                     QWidget* parent = nullptr);

  const QString& id() const { return id_; }
  QWidget* content() const { return content_; }
  QLabel* titleLabel() const { return title_; }
  QCheckBox* visibilitySwitch() const { return switch_; }
  QWidget* dragHandle() const { return handle_; }

  void setTitle(const QString& title);
  // Edit mode shows handle and switch and makes the card focusable; a hidden card is dimmed there.
  void setState(bool editing, bool cardVisible);
  void setDragged(bool dragged);
  void setDropMarker(DropMarker marker);
  DropMarker dropMarker() const { return marker_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void updateOpacity();

  SuperDashboard* dashboard_;
  QString id_;
  QWidget* content_;
  QWidget* handle_ = nullptr;
  QLabel* title_ = nullptr;
  QCheckBox* switch_ = nullptr;
  QGraphicsOpacityEffect* opacity_ = nullptr;
  bool editing_ = false;
  bool cardVisible_ = true;
  bool dragged_ = false;
  bool pressed_ = false;
  bool dragging_ = false;
  QPoint pressPos_;
  DropMarker marker_ = DropMarker::none;
};

}  // namespace velmora
