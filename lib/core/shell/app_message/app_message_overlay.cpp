#include "core/shell/app_message/app_message_overlay.h"

#include <QEvent>
#include <QVBoxLayout>

#include "core/shell/app_message/app_message_card.h"
#include "core/shell/app_message/app_message_provider.h"

namespace velmora {

namespace {
constexpr int kMargin = 12;
constexpr int kMinimumMargin = 4;
constexpr int kGap = 6;
}  // namespace

AppMessageOverlay::AppMessageOverlay(QWidget* page, QWidget* parent, platform::ProviderContainer* container)
    : QWidget(parent), page_(page), binding_(this, [this] { refresh(); }, container) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (page_) layout->addWidget(page_);

  column_ = new QWidget(this);
  column_->setAttribute(Qt::WA_TranslucentBackground);
  columnLayout_ = new QVBoxLayout(column_);
  // Room for the cards' shadows around them.
  columnLayout_->setContentsMargins(8, 0, 8, 8);
  columnLayout_->setSpacing(0);
  column_->hide();
  column_->installEventFilter(this);
  binding_.rebuild();
}

QList<AppMessageCard*> AppMessageOverlay::cards() const {
  return column_->findChildren<AppMessageCard*>(QString(), Qt::FindDirectChildrenOnly);
}

void AppMessageOverlay::refresh() {
  const QList<AppMessage> all = binding_.watch(appMessageBusProvider);
  const QList<AppMessage> shown = all.mid(std::max<qsizetype>(0, all.size() - kShownMessages));

  // Keep the cards of messages still shown (their widgets and state), drop the others.
  QList<AppMessageCard*> existing = cards();
  for (AppMessageCard* card : existing) {
    const bool stays = std::any_of(shown.begin(), shown.end(), [&](const AppMessage& m) { return m.id == card->messageId(); });
    if (!stays) {
      columnLayout_->removeWidget(card);
      card->hide();
      card->deleteLater();
    }
  }
  while (QLayoutItem* item = columnLayout_->takeAt(0)) delete item;

  QPointer<AppMessageOverlay> self(this);
  auto dismiss = [self](int id) {
    if (!self) return;
    self->binding_.notifier(appMessageBusProvider).dismiss(id);
  };
  for (const AppMessage& m : shown) {
    AppMessageCard* card = nullptr;
    for (AppMessageCard* c : existing) {
      if (c->messageId() == m.id && !c->isHidden()) card = c;
    }
    if (card) {
      if (!(card->message() == m)) card->setMessage(m);
    } else {
      card = new AppMessageCard(m, dismiss, column_);
    }
    columnLayout_->addSpacing(kGap);
    columnLayout_->addWidget(card, 0, Qt::AlignRight);
    card->show();
  }
  column_->setVisible(!shown.isEmpty());
  placeColumn();
}

void AppMessageOverlay::placeColumn() {
  if (!column_->isVisible()) return;
  column_->adjustSize();
  const QSize size = column_->sizeHint().boundedTo(this->size());
  const QMargins safe = contentsMargins();
  const int right = std::max(kMinimumMargin, kMargin + safe.right()) - columnLayout_->contentsMargins().right();
  const int bottom = std::max(kMinimumMargin, kMargin + safe.bottom()) - columnLayout_->contentsMargins().bottom();
  column_->setGeometry(width() - right - size.width(), height() - bottom - size.height(), size.width(), size.height());
  column_->raise();
}

void AppMessageOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeColumn();
}

bool AppMessageOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == column_ && event->type() == QEvent::LayoutRequest) placeColumn();
  return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
