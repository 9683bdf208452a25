#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QPromise>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include <qcorotask.h>

class QAbstractButton;
class QFrame;

namespace velmora {

class AppDialog;

struct AppDialogWidth {
  int minimum = 0;
  int maximum = 0;
};

// Width limits of a dialog in a window `windowWidth` wide: usable = width - 32 (when wider than 32),
// minimum = min(420, usable), maximum = min(700, usable).
AppDialogWidth appDialogWidthRange(int windowWidth);

// The one-pixel line between a dialog's header, body and actions.
QFrame* appDialogDivider(QWidget* parent);

// Lets the user move a frameless dialog by dragging `handle` (its own title bar): the window
// manager moves it where it can, else the dialog follows the mouse.
void makeDialogDragHandle(QWidget* handle);

// Draws the one-pixel edge a frameless dialog has in place of the window manager's frame; for its
// paintEvent, after the dialog's own painting.
void paintDialogEdge(QWidget* dialog);

using DialogContentBuilder = std::function<QWidget*(AppDialog& dialog)>;
using DialogActionsBuilder = std::function<QList<QWidget*>(AppDialog& dialog)>;

struct AppDialogOptions {
  std::optional<QString> title;
  DialogActionsBuilder actionsBuilder;
  bool barrierDismissible = true;
  bool useRootNavigator = false;
  // Instead of the width rules above: the content is at most this size (used by the time picker).
  std::optional<QSize> maxContentSize;
  // The content brings its own title row with a close button (and makes it a drag handle): the
  // dialog goes without the window manager's frame, as one with a title does.
  bool contentHasTitleBar = false;
};

// The common dialog frame. It is shown window-modal with open(), never with a nested event loop:
// the caller awaits `closed`, so a reset of the application can tear the window down safely.
// A dialog with a title has its own title bar (title, close button, dragged to move it) and no
// frame of the window manager, so that title and close button show once; so has a dialog whose
// content brings its own.
class AppDialog : public QDialog {
  Q_OBJECT
 public:
  AppDialog(QWidget* context, const DialogContentBuilder& content, const AppDialogOptions& options);
  ~AppDialog() override;

  // Closes the dialog with a result ("pops" it), also when it is not dismissible. Only the first
  // call counts.
  void pop(const QVariant& result = QVariant());
  bool isPopped() const { return popped_; }
  bool dismissible() const { return dismissible_; }

  // Awaits the result; an invalid QVariant when dismissed or destroyed without one. The awaiting
  // caller resumes from the event loop, never inside the dialog's own code.
  QCoro::Task<QVariant> result();

  // Gives the keyboard to the dialog's first field (the first one in the Tab order that takes
  // typing or a choice), or in a dialog without one to its default button. The dialog does so as it
  // shows; content that shows its form only later (after a load) calls it again then. Where the
  // content or the user has put the focus, it stays.
  void focusFirstField();

  // The buttons of the dialog whose text (without '&') equals `text`, for tests and automation.
  QAbstractButton* button(const QString& text) const;

  // Test seam: when set, every dialog calls it (queued) once it is shown, so a test can answer
  // without a person. Pass nullptr to remove.
  using Responder = std::function<void(AppDialog* dialog)>;
  static void setResponder(Responder responder);

 signals:
  void closedWith(const QVariant& result);

 public slots:
  // Every way out ends here (pop, reject, Escape, the window's close): completes the awaiting
  // caller (with nothing unless popped) and hides the dialog.
  void done(int code) override;

 protected:
  // A dialog that is not dismissible refuses Escape and the window's close button.
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void complete(const QVariant& value);

  std::shared_ptr<QPromise<QVariant>> promise_ = std::make_shared<QPromise<QVariant>>();
  bool popped_ = false;
  bool dismissible_ = true;
  bool responderCalled_ = false;
  QVariant result_;
  QPointer<QWidget> placedFocus_;  // where focusFirstField() put the keyboard
};

// Shows the common dialog and completes with whatever the content pops (invalid when dismissed).
QCoro::Task<QVariant> showAppDialog(QWidget* context, DialogContentBuilder content,
                                    AppDialogOptions options = {});

}  // namespace velmora
