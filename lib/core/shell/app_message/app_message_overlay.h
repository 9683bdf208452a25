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
// While a modal dialog of the window is open the messages show in that dialog, where the user
// looks, in a band the dialog grows by at its foot (its own content keeps its room, so no card
// covers a field or a button of it), and go back to the page when it closes.
class AppMessageOverlay : public QWidget {
  Q_OBJECT
 public:
  // The provider container is looked up from the widget's ancestors unless given.
  explicit AppMessageOverlay(QWidget* page, QWidget* parent = nullptr,
                             platform::ProviderContainer* container = nullptr);
  ~AppMessageOverlay() override;

  static constexpr int kShownMessages = 3;

  QWidget* page() const { return page_; }
  QWidget* column() const { return column_; }
  // Where the messages show: the open modal dialog of the window, else this overlay.
  QWidget* host() const;
  QList<AppMessageCard*> cards() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void placeColumn();
  void followHost();
  // The band at the dialog's foot that holds the column: `height` high (0 gives it back).
  void reserveBand(QWidget* dialog, int height);

  QPointer<QWidget> page_;
  // Owned by the host it shows in: a dialog that goes takes its column along.
  QPointer<QWidget> column_;
  QVBoxLayout* columnLayout_ = nullptr;
  // The dialog that gave room to the column, how much, and its layout's own bottom margin.
  QPointer<QWidget> bandHost_;
  int band_ = 0;
  int bandHostMargin_ = 0;
  platform::ConsumerBinding binding_;
  // The application's focus changes, followed while this overlay is whole.
  QMetaObject::Connection focusFollow_;
};

}  // namespace velmora
