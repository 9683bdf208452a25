/*
 * Builds one dashboard card: a header row with a drag handle, a title and a visibility checkbox, a
 * translucent divider, and the caller's content widget, all over a painted rounded surface.
 * setState switches between normal and edit mode. setDragged and setDropMarker let the owning
 * dashboard show drag feedback, and updateOpacity folds these flags into one opacity effect. In
 * edit mode a left press records the point, a move past the platform drag distance hands the drag
 * to the dashboard through beginDrag, dragMoveTo and dropAt, and key presses go to the dashboard's
 * keyOnCard first. The card never changes its own visibility: the checkbox only asks the
 * dashboard.
 */
#include "shared/controls/super_dashboard/widgets/super_dashboard_card.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "shared/controls/super_dashboard/super_dashboard.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

SuperDashboardCard::SuperDashboardCard(SuperDashboard* dashboard, const QString& id, QWidget* content,
                                       QWidget* parent)
    : QWidget(parent), dashboard_(dashboard), id_(id), content_(content) {
  // The id becomes part of the object name: id "notes" gives "dashboardCard_notes", so one card
  // can be addressed by name.
  setObjectName(QStringLiteral("dashboardCard_") + id);
  // A card is as high as its content asks (no fixed minimum, which would let the layout squeeze
  // the content below what it needs); the grid scrolls instead of squeezing it.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  setAttribute(Qt::WA_Hover);
  auto* column = new QVBoxLayout(this);
  // 6 px outer margin above and below, 12 px padding inside.
  column->setContentsMargins(12, 6 + 12, 12, 6 + 12);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  header->setSpacing(0);
  handle_ = new QLabel(this);
  handle_->setObjectName(QStringLiteral("dashboardCardHandle"));
  handle_->setFixedWidth(20);
  // handle_ is declared as a plain QWidget, so the cast is needed to reach setPixmap; it was
  // created as a QLabel just above.
  static_cast<QLabel*>(handle_)->setPixmap(AppIcons::icon(0xE207).pixmap(18, 18));
  handle_->setCursor(Qt::OpenHandCursor);
  header->addWidget(handle_);
  header->addSpacing(8);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("dashboardCardTitle"));
  title_->setTextFormat(Qt::PlainText);
  // An ignored horizontal policy lets a long title shrink into the space between handle and switch
  // instead of widening the card.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont titleFont = title_->font();
  titleFont.setPixelSize(16);
  titleFont.setWeight(QFont::Medium);
  title_->setFont(titleFont);
  header->addWidget(title_, 1);
  switch_ = new QCheckBox(this);
  switch_->setObjectName(QStringLiteral("dashboardCardSwitch"));
  switch_->setFixedWidth(42);
  header->addSpacing(8);
  header->addWidget(switch_);
  auto* headerBox = new QWidget(this);
  headerBox->setFixedHeight(44);
  headerBox->setLayout(header);
  column->addWidget(headerBox);
  auto* divider = new QFrame(this);
  divider->setObjectName(QStringLiteral("dashboardCardDivider"));
  divider->setFixedHeight(1);
  // The colour is taken from the theme at construction and baked into a style sheet with its alpha
  // of 0.5.
  QColor line = currentTheme().colorScheme.outlineVariant;
  line.setAlphaF(0.5);
  divider->setStyleSheet(QStringLiteral("background:%1;").arg(line.name(QColor::HexArgb)));
  column->addWidget(divider);
  column->addSpacing(8);
  // A null content leaves a card with only header and divider; otherwise the card becomes the
  // content's parent and gives it all remaining height.
  if (content_) {
    content_->setParent(this);
    column->addWidget(content_, 1);
  }
  // clicked arrives after the checkbox has already flipped itself; setting it back to cardVisible_
  // undoes that until the dashboard answers through setState.
  connect(switch_, &QCheckBox::clicked, this, [this] {
    // The owner decides; the switch shows what it hands back.
    switch_->setChecked(cardVisible_);
    if (dashboard_) dashboard_->requestToggle(id_);
  });
  opacity_ = new QGraphicsOpacityEffect(this);
  opacity_->setOpacity(1.0);
  // The effect stays disabled while the opacity is 1.0; updateOpacity enables it only for a value
  // below 1.
  opacity_->setEnabled(false);
  setGraphicsEffect(opacity_);
  // Starts outside edit mode and visible: handle and switch hidden, no focus, full opacity.
  setState(false, true);
}

void SuperDashboardCard::setTitle(const QString& title) {
  title_->setText(title);
  title_->setToolTip(title);
}

void SuperDashboardCard::setState(bool editing, bool cardVisible) {
  editing_ = editing;
  cardVisible_ = cardVisible;
  handle_->setVisible(editing);
  switch_->setVisible(editing);
  switch_->setChecked(cardVisible);
  setFocusPolicy(editing ? Qt::StrongFocus : Qt::NoFocus);
  // Leaving edit mode drops a half-finished press, so a later mouse move cannot start a drag.
  if (!editing) pressed_ = dragging_ = false;
  updateOpacity();
}

void SuperDashboardCard::setDragged(bool dragged) {
  dragged_ = dragged;
  // When the dashboard ends a drag, the press is cleared too, so a release that comes afterwards
  // falls through to QWidget instead of calling dropAt.
  if (!dragged) dragging_ = pressed_ = false;
  updateOpacity();
}

void SuperDashboardCard::setDropMarker(DropMarker marker) {
  // An unchanged marker causes no repaint.
  if (marker == marker_) return;
  marker_ = marker;
  update();
}

void SuperDashboardCard::updateOpacity() {
  // Being dragged wins (0.3); otherwise only a hidden card in edit mode is dimmed (0.4). Outside
  // edit mode, a hidden card still paints at 1.0, and the effect is switched off.
  const double value = dragged_ ? 0.3 : (editing_ && !cardVisible_ ? 0.4 : 1.0);
  opacity_->setOpacity(value);
  opacity_->setEnabled(value < 1.0);
}

void SuperDashboardCard::paintEvent(QPaintEvent*) {
  const AppTheme& theme = currentTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The surface is inset 1 px at the sides and 6 px at top and bottom, so the shadow shifted by
  // 1.5 px and the 2 px marker lines on its top or bottom edge stay inside the widget.
  const QRectF surface = QRectF(rect()).adjusted(1, 6, -1, -6);
  QPainterPath path;
  path.addRoundedRect(surface, 12, 12);
  // A soft shadow under the elevated surface.
  QColor shadow = theme.colorScheme.shadow;
  shadow.setAlphaF(theme.isDark() ? 0.35 : 0.10);
  // The shadow is the same path moved 1.5 px down, filled first so the surface covers all of it
  // but its lower edge.
  painter.fillPath(path.translated(0, 1.5), shadow);
  painter.fillPath(path, theme.colorScheme.surfaceContainerLow);
  if (hasFocus()) {
    painter.setPen(QPen(theme.colorScheme.primary, 2));
    painter.drawPath(path);
  }
  if (marker_ != DropMarker::none) {
    // Before draws the line along the surface's top edge and after along its bottom edge, inset 6
    // px at each end.
    const qreal y = marker_ == DropMarker::before ? surface.top() : surface.bottom();
    painter.setPen(QPen(theme.colorScheme.primary, 2));
    painter.drawLine(QPointF(surface.left() + 6, y), QPointF(surface.right() - 6, y));
  }
}

void SuperDashboardCard::mousePressEvent(QMouseEvent* event) {
  // Outside edit mode, or for any other button, the press goes to QWidget and no drag can start.
  if (!editing_ || event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  pressed_ = true;
  dragging_ = false;
  // pressPos_ is in card coordinates and is handed to beginDrag; later moves and the drop are
  // reported in global coordinates.
  pressPos_ = event->position().toPoint();
  // Taking focus draws the focus outline and routes the following keys through keyPressEvent to
  // the dashboard.
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

void SuperDashboardCard::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || !dashboard_) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  const QPoint position = event->position().toPoint();
  // A drag starts only once the Manhattan distance reaches startDragDistance: with a distance of
  // 10, moving from (20,20) to (26,25) gives 6+5 = 11, and the drag begins.
  if (!dragging_ && (position - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
    dragging_ = true;
    dashboard_->beginDrag(this, pressPos_);
  }
  if (dragging_) dashboard_->dragMoveTo(event->globalPosition().toPoint());
  event->accept();
}

void SuperDashboardCard::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || !dashboard_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  // The flags are cleared before dropAt runs. A press that never moved far enough ends here
  // without any call to the dashboard.
  const bool wasDragging = dragging_;
  pressed_ = dragging_ = false;
  if (wasDragging) dashboard_->dropAt(event->globalPosition().toPoint());
  event->accept();
}

void SuperDashboardCard::keyPressEvent(QKeyEvent* event) {
  // The dashboard gets the key first; without a dashboard, or when keyOnCard returns false,
  // QWidget handles it.
  if (dashboard_ && dashboard_->keyOnCard(this, event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void SuperDashboardCard::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Repaints so paintEvent adds the focus outline.
  update();
}

void SuperDashboardCard::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // Repaints so paintEvent removes the focus outline.
  update();
}

}  // namespace velmora
