#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/shell/app_message/app_message.h"
#include "platform/state/consumer_binding.h"

class QVBoxLayout;

namespace velmora {

class AppMessageCard;

// Wraps the signed-in page and shows the last three messages of the bus in the bottom-right
// corner, above the page. Without messages the column is hidden and lets every click through.
class AppMessageOverlay : public QWidget {
  Q_OBJECT
 public:
  // The provider container is looked up from the widget's ancestors unless given.
  explicit AppMessageOverlay(QWidget* page, QWidget* parent = nullptr,
                             platform::ProviderContainer* container = nullptr);

  static constexpr int kShownMessages = 3;

  QWidget* page() const { return page_; }
  QWidget* column() const { return column_; }
  QList<AppMessageCard*> cards() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void placeColumn();

  QPointer<QWidget> page_;
  QWidget* column_ = nullptr;
  QVBoxLayout* columnLayout_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
