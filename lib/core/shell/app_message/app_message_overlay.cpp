#include "core/shell/app_message/app_message_overlay.h"

#include <QApplication>
#include <QLayout>
#include <algorithm>
#include <QDialog>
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
    : QWidget(parent),
      page_(page),
      binding_(
          this, [this] { refresh(); }, container) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (page_) layout->addWidget(page_);

  // A dialog opening or closing moves the focus: the messages follow to where the user looks.
  // A window on its way out moves the focus too, and then nothing is built in it: its destruction
  // closes it first (it is hidden from then on), and a widget made in a window whose destruction
  // began brings the application down. A window that is shown again moves the focus once more.
  focusFollow_ = connect(qApp, &QApplication::focusChanged, this, [this] {
    if (window()->isHidden()) return;
    if (column_ && column_->parentWidget() != host()) refresh();
  });
  followHost();
  binding_.rebuild();
}

// The connection ends here, not with QObject: the window's teardown that follows (a dialog over
// the page going, its children) moves the focus while this is no longer an overlay.
AppMessageOverlay::~AppMessageOverlay() {
  disconnect(focusFollow_);
  if (column_ && column_->parentWidget() != this) column_->parentWidget()->removeEventFilter(this);
  if (bandHost_) reserveBand(bandHost_, 0);
}

QWidget* AppMessageOverlay::host() const {
  // An overlay out of sight (a shell being replaced) keeps its messages to itself: only the shown
  // one brings them over a dialog.
  if (!isVisible()) return const_cast<AppMessageOverlay*>(this);
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!dialog || !dialog->isVisible()) return const_cast<AppMessageOverlay*>(this);
  // A dialog of this window, also one opened over another of its dialogs.
  for (QWidget* owner = dialog->parentWidget(); owner; owner = owner->parentWidget())
    if (owner->window() == window()) return dialog;
  return const_cast<AppMessageOverlay*>(this);
}

void AppMessageOverlay::followHost() {
  QWidget* target = host();
  if (column_ && column_->parentWidget() == target) return;
  // The cards are made again in the new place; the messages themselves live in the bus.
  if (column_) {
    column_->hide();
    column_->deleteLater();
  }
  if (bandHost_) reserveBand(bandHost_, 0);
  column_ = new QWidget(target);
  column_->setAttribute(Qt::WA_TranslucentBackground);
  columnLayout_ = new QVBoxLayout(column_);
  // Room for the cards' shadows around them.
  columnLayout_->setContentsMargins(8, 0, 8, 8);
  columnLayout_->setSpacing(0);
  column_->hide();
  column_->installEventFilter(this);
  if (target != this) target->installEventFilter(this);
}

QList<AppMessageCard*> AppMessageOverlay::cards() const {
  if (!column_) return {};
  return column_->findChildren<AppMessageCard*>(QString(), Qt::FindDirectChildrenOnly);
}

void AppMessageOverlay::refresh() {
  followHost();
  const QList<AppMessage> all = binding_.watch(appMessageBusProvider);
  const QList<AppMessage> shown = all.mid(std::max<qsizetype>(0, all.size() - kShownMessages));

  // Keep the cards of messages still shown (their widgets and state), drop the others.
  QList<AppMessageCard*> existing = cards();
  for (AppMessageCard* card : existing) {
    const bool stays = std::any_of(shown.begin(), shown.end(),
                                   [&](const AppMessage& m) { return m.id == card->messageId(); });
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
  if (shown.isEmpty() && bandHost_) reserveBand(bandHost_, 0);
  placeColumn();
}

void AppMessageOverlay::placeColumn() {
  if (!column_ || !column_->isVisible()) return;
  QWidget* area = column_->parentWidget();
  const bool inDialog = area != this;
  column_->adjustSize();
  const QSize size = column_->sizeHint().boundedTo(area->size());
  const QMargins safe = inDialog ? QMargins() : contentsMargins();
  const int right =
      std::max(kMinimumMargin, kMargin + safe.right()) - columnLayout_->contentsMargins().right();
  int bottom = std::max(kMinimumMargin, kMargin + safe.bottom()) - columnLayout_->contentsMargins().bottom();
  if (inDialog && area->layout()) {
    // Below everything of the dialog, in the room it grew by.
    reserveBand(area, size.height() + kMinimumMargin);
    bottom = 0;
  }
  column_->setGeometry(area->width() - right - size.width(), area->height() - bottom - size.height(),
                       size.width(), size.height());
  column_->raise();
}

void AppMessageOverlay::reserveBand(QWidget* dialog, int height) {
  if (bandHost_ && bandHost_ != dialog) reserveBand(bandHost_, 0);
  if (!bandHost_) band_ = 0;  // a dialog that went took its band along
  QLayout* layout = dialog ? dialog->layout() : nullptr;
  if (!layout || height == band_) return;
  if (!bandHost_) {
    bandHost_ = dialog;
    bandHostMargin_ = layout->contentsMargins().bottom();
  }
  const int grow = height - band_;
  band_ = height;
  QMargins margins = layout->contentsMargins();
  margins.setBottom(bandHostMargin_ + band_);
  layout->setContentsMargins(margins);
  layout->activate();  // the dialog's least size follows the band at once
  // The dialog grows by the band (as far as it may), so its own content keeps the room it had.
  if (!dialog->isMaximized() && !dialog->isFullScreen())
    dialog->resize(dialog->width(), std::clamp(dialog->height() + grow, dialog->minimumHeight(),
                                               dialog->maximumHeight()));
  if (band_ == 0) bandHost_ = nullptr;
}

void AppMessageOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeColumn();
}

bool AppMessageOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == column_ && event->type() == QEvent::LayoutRequest) placeColumn();
  if (column_ && watched == column_->parentWidget() && watched != this) {
    // The dialog the messages show in: they follow its size, and go back to the page when it closes.
    if (event->type() == QEvent::Resize) placeColumn();
    if (event->type() == QEvent::Hide) {
      watched->removeEventFilter(this);
      QPointer<AppMessageOverlay> self(this);
      QMetaObject::invokeMethod(
          this,
          [self] {
            if (self) self->refresh();
          },
          Qt::QueuedConnection);
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
