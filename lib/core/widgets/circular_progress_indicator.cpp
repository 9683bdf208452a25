/*
 * Draws a turning arc and lets a push button show one as its busy state. A timer advances the
 * angle only while the widget is visible. setButtonBusy keeps the button's text in a dynamic
 * property, blanks the label and centres a named child indicator on it. isButtonBusy and
 * setButtonLabel both work from that property. Two helpers build a stack's loading page and its
 * message page.
 */
#include "core/widgets/circular_progress_indicator.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/theme/app_theme.h"

namespace velmora {
namespace {
// Dynamic property that holds a busy button's saved label; whether it is valid is what marks the
// button as busy.
constexpr const char* kLabelProperty = "velmoraBusyLabel";
// Object name used to find the button's own indicator again, so repeated busy calls reuse a single
// child.
constexpr const char* kIndicatorName = "buttonBusyIndicator";
}  // namespace

CircularProgressIndicator::CircularProgressIndicator(int diameter, QWidget* parent) : QWidget(parent) {
  setFixedSize(diameter, diameter);
  // Lets clicks pass through to whatever lies beneath, such as the button that hosts it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  spin_.setInterval(40);
  connect(&spin_, &QTimer::timeout, this, [this] {
    // 24 degrees per 40 ms tick: a full turn takes 15 ticks, or 600 ms.
    angle_ = (angle_ + 24) % 360;
    update();
  });
}

void CircularProgressIndicator::setColor(const QColor& color) {
  color_ = color;
  update();
}

void CircularProgressIndicator::showEvent(QShowEvent* event) {
  spin_.start();
  QWidget::showEvent(event);
}

void CircularProgressIndicator::hideEvent(QHideEvent* event) {
  spin_.stop();
  QWidget::hideEvent(event);
}

void CircularProgressIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor color = color_.isValid() ? color_ : currentTheme().colorScheme.primary;
  QPen pen(color, 2.5);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  // Inset by 2 px so the 2.5 px pen with its round caps is not clipped at the widget's edge.
  const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
  // Qt measures arcs in sixteenths of a degree. The negative start moves the arc clockwise as
  // angle_ grows, and the 270-degree span leaves a quarter of the circle open.
  p.drawArc(r, -angle_ * 16, 270 * 16);
}

void CircularProgressIndicator::setButtonBusy(QPushButton* button, bool busy) {
  if (!button) return;
  auto* indicator = button->findChild<CircularProgressIndicator*>(QLatin1String(kIndicatorName),
                                                                  Qt::FindDirectChildrenOnly);
  if (busy) {
    // The label is saved only on the first busy call; a second call would otherwise save the blank
    // text and lose the label.
    if (!button->property(kLabelProperty).isValid()) {
      button->setProperty(kLabelProperty, button->text());
      button->setText(QString());
    }
    if (!indicator) {
      indicator = new CircularProgressIndicator(16, button);
      indicator->setObjectName(QLatin1String(kIndicatorName));
    }
    // Centred again on every busy call, because the button may have changed size since the
    // indicator was made.
    indicator->move((button->width() - indicator->width()) / 2, (button->height() - indicator->height()) / 2);
    indicator->show();
    button->setEnabled(false);
    return;
  }
  if (button->property(kLabelProperty).isValid()) {
    button->setText(button->property(kLabelProperty).toString());
    button->setProperty(kLabelProperty, QVariant());
  }
  // Hidden, not deleted, so the next busy call finds it again by name.
  if (indicator) indicator->hide();
}

void CircularProgressIndicator::setButtonLabel(QPushButton* button, const QString& label) {
  if (!button) return;
  // While the button is busy the shown text is blank, so the new label replaces the saved one, and
  // setButtonBusy(false) then restores it.
  if (button->property(kLabelProperty).isValid()) {
    button->setProperty(kLabelProperty, label);
  } else {
    button->setText(label);
  }
}

bool CircularProgressIndicator::isButtonBusy(const QPushButton* button) {
  return button && button->property(kLabelProperty).isValid();
}

QWidget* makeBusyPage(QWidget* parent, int diameter) {
  auto* page = new QWidget(parent);
  auto* column = new QVBoxLayout(page);
  column->addWidget(new CircularProgressIndicator(diameter, page), 0, Qt::AlignCenter);
  return page;
}

QLabel* makeMessagePage(QWidget* parent, const QString& objectName) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  // Plain text, so a message is never read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

}  // namespace velmora
