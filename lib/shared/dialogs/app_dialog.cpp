#include "shared/dialogs/app_dialog.h"

#include <qcorofuture.h>
#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "shared/components/elided_label.h"
#include "shared/components/flow_layout.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {
AppDialog::Responder& responder() {
  static AppDialog::Responder r;
  return r;
}

// Whether the widget takes typing or a choice: an editable text, number, date or time field, or a
// choice box. The text editor inside a spin box or a choice box counts as its owner.
bool isField(const QWidget* widget) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
    const QWidget* owner = edit->parentWidget();
    return !edit->isReadOnly() && !qobject_cast<const QAbstractSpinBox*>(owner) &&
           !qobject_cast<const QComboBox*>(owner);
  }
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return !spin->isReadOnly();
  if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget)) return !text->isReadOnly();
  if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
  return qobject_cast<const QComboBox*>(widget) != nullptr;
}

}  // namespace

QFrame* appDialogDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette pal = line->palette();
  pal.setColor(QPalette::Window, currentTheme().colorScheme.outlineVariant);
  line->setPalette(pal);
  return line;
}

namespace {

// Moves the window of the widget it watches while the left button drags on it.
class DialogDragFilter : public QObject {
 public:
  explicit DialogDragFilter(QWidget* handle) : QObject(handle), handle_(handle) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != handle_) return false;
    QWidget* window = handle_->window();
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        grab_ = mouse->globalPosition().toPoint() - window->pos();
        dragging_ = true;
        return true;
      }
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!dragging_ || !(mouse->buttons() & Qt::LeftButton)) return false;
        // The window manager moves the window itself where it offers to (it then owns the drag).
        if (QWindow* native = window->windowHandle(); native && native->startSystemMove()) {
          dragging_ = false;
          return true;
        }
        window->move(mouse->globalPosition().toPoint() - grab_);
        return true;
      }
      case QEvent::MouseButtonRelease:
        dragging_ = false;
        return false;
      default:
        return false;
    }
  }

 private:
  QWidget* handle_;
  QPoint grab_;
  bool dragging_ = false;
};

}  // namespace

void makeDialogDragHandle(QWidget* handle) {
  if (handle) handle->installEventFilter(new DialogDragFilter(handle));
}

void paintDialogEdge(QWidget* dialog) {
  QPainter painter(dialog);
  painter.setPen(currentTheme().colorScheme.outline);
  painter.drawRect(dialog->rect().adjusted(0, 0, -1, -1));
}

AppDialogWidth appDialogWidthRange(int windowWidth) {
  const int usable = windowWidth > 32 ? windowWidth - 32 : windowWidth;
  return {std::min(420, usable), std::min(700, usable)};
}

void AppDialog::setResponder(Responder r) {
  responder() = std::move(r);
}

AppDialog::AppDialog(QWidget* context, const DialogContentBuilder& content, const AppDialogOptions& options)
    : QDialog(context ? context->window() : nullptr), dismissible_(options.barrierDismissible) {
  promise_->start();
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(options.title.value_or(QString()));
  // Its own title bar stands in for the window manager's.
  if (options.title || options.contentHasTitleBar) setWindowFlag(Qt::FramelessWindowHint);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, currentTheme().colorScheme.surfaceContainerHigh);
  setPalette(pal);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  if (options.title) {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 8, 8);
    header->setObjectName(QStringLiteral("dialogHeader"));
    makeDialogDragHandle(header);
    auto* title = new ElidedLabel(*options.title, 1, header);
    title->setObjectName(QStringLiteral("dialogTitle"));
    makeDialogDragHandle(title);
    title->setTextStyle(VelmoraTextStylesX::textStyle(this, UITextRole::title, UIRegion::dialog));
    row->addWidget(title, 1, Qt::AlignVCenter);
    if (dismissible_) {
      auto* close = new QToolButton(header);
      close->setObjectName(QStringLiteral("dialogClose"));
      close->setProperty(ButtonVariant::kProperty, QString::fromLatin1(ButtonVariant::kIcon));
      close->setIcon(AppIcons::icon(0xE16A));
      close->setIconSize(QSize(20, 20));
      close->setToolTip(QStringLiteral("Schliessen"));
      connect(close, &QToolButton::clicked, this, [this] { pop(); });
      row->addWidget(close, 0, Qt::AlignVCenter);
    }
    layout->addWidget(header);
    layout->addWidget(appDialogDivider(this));
  }

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  body->setAutoFillBackground(false);
  auto* bodyLayout = new QVBoxLayout(body);
  const int padding = options.maxContentSize ? 8 : 16;
  bodyLayout->setContentsMargins(padding, padding, padding, padding);
  if (content) {
    if (QWidget* w = content(*this)) bodyLayout->addWidget(w);
  }
  scroll->setWidget(body);
  scroll->viewport()->setAutoFillBackground(false);
  layout->addWidget(scroll, 1);

  if (options.actionsBuilder) {
    layout->addWidget(appDialogDivider(this));
    auto* actions = new QWidget(this);
    auto* flow = new FlowLayout(actions, 12, 8, Qt::AlignRight);
    flow->setContentsMargins(12, 12, 12, 12);
    for (QWidget* w : options.actionsBuilder(*this)) {
      if (!w) continue;
      w->setParent(actions);
      flow->addWidget(w);
    }
    layout->addWidget(actions);
  }

  const QWidget* window = context ? context->window() : nullptr;
  const int windowWidth = window ? window->width() : 800;
  const int windowHeight = window ? window->height() : 600;
  if (options.maxContentSize) {
    const QSize max = options.maxContentSize->boundedTo(QSize(windowWidth, windowHeight));
    setMaximumSize(max);
    resize(max);
    return;
  }
  const AppDialogWidth range = appDialogWidthRange(windowWidth);
  setMinimumWidth(range.minimum);
  setMaximumWidth(range.maximum);
  setMaximumHeight(static_cast<int>(windowHeight * 0.85));
  // The scroll area's own hint stops at a few dozen lines: the dialog takes the whole body's
  // height, up to its limit, so a form that fits the window shows whole, without scrolling.
  QSize hint = sizeHint();
  const QSize bodyHint = body->sizeHint();
  const QSize scrollHint = scroll->sizeHint();
  hint.rwidth() += std::max(0, bodyHint.width() - scrollHint.width());
  // Text that wraps takes more lines at the width the dialog gets than at its natural width.
  const int width = std::clamp(hint.width(), range.minimum, range.maximum);
  const int bodyHeight = body->hasHeightForWidth() ? std::max(bodyHint.height(), body->heightForWidth(width))
                                                   : bodyHint.height();
  hint.rheight() += std::max(0, bodyHeight - scrollHint.height());
  if (hint.height() + 8 > maximumHeight()) hint.rwidth() += scroll->verticalScrollBar()->sizeHint().width();
  resize(std::clamp(hint.width(), range.minimum, range.maximum),
         std::min(hint.height() + 8, maximumHeight()));
}

AppDialog::~AppDialog() {
  // Torn down without an answer (for example by a reset): the awaiting caller gets nothing.
  complete(QVariant());
}

void AppDialog::complete(const QVariant& value) {
  if (popped_) return;
  popped_ = true;
  result_ = value;
  promise_->addResult(value);
  promise_->finish();
  emit closedWith(value);
}

void AppDialog::pop(const QVariant& value) {
  if (popped_) return;
  complete(value);
  done(value.isValid() ? QDialog::Accepted : QDialog::Rejected);
}

void AppDialog::done(int code) {
  complete(QVariant());
  QDialog::done(code);
  // Ended from inside a close that was turned down (a guard that asked first, say), Qt only hides
  // the dialog: it goes all the same, with everything it holds, as on every other way out.
  if (testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
}

QCoro::Task<QVariant> AppDialog::result() {
  QFuture<QVariant> future = promise_->future();
  co_await future;
  co_return future.resultCount() > 0 ? future.result() : QVariant();
}

QAbstractButton* AppDialog::button(const QString& text) const {
  for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
    if (b->text().remove(QLatin1Char('&')) == text && b->isVisible()) return b;
  }
  for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
    if (b->text().remove(QLatin1Char('&')) == text) return b;
  }
  return nullptr;
}

void AppDialog::focusFirstField() {
  const auto reachable = [this](const QWidget* widget) {
    return isAncestorOf(widget) && widget->isEnabled() && widget->isVisibleTo(this) &&
           (widget->focusPolicy() & Qt::TabFocus);
  };
  QWidget* firstStop = nullptr;
  QWidget* target = nullptr;
  for (QWidget* w = nextInFocusChain(); w && w != this && !target; w = w->nextInFocusChain()) {
    if (!reachable(w)) continue;
    if (!firstStop) firstStop = w;
    if (isField(w)) target = w;
  }
  // Where the content or the user put the keyboard, it stays; where Qt put it on its own (the first
  // stop, as the dialog became the active window) or this dialog did, the field takes it.
  QWidget* current = focusWidget();
  if (current && current != this && current != placedFocus_ && current != firstStop) return;
  if (!target) {
    for (QPushButton* button : findChildren<QPushButton*>())
      if (button->isDefault() && reachable(button)) target = button;
  }
  if (!target) return;
  placedFocus_ = target;
  if (target != current) target->setFocus(Qt::OtherFocusReason);
}

void AppDialog::keyPressEvent(QKeyEvent* event) {
  if (!dismissible_ && event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void AppDialog::closeEvent(QCloseEvent* event) {
  if (!popped_ && !dismissible_ && isVisible()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void AppDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (windowFlags() & Qt::FramelessWindowHint) paintDialogEdge(this);
}

void AppDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Laid out at its width, text that wraps may need more lines than the size taken before: the
  // dialog grows by what its body lacks, up to its limit, so a message that fits never scrolls.
  if (auto* scroll = findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
      scroll && scroll->widget()) {
    QWidget* body = scroll->widget();
    const int needed = body->hasHeightForWidth() ? body->heightForWidth(scroll->viewport()->width())
                                                 : body->sizeHint().height();
    const int missing = needed - scroll->viewport()->height();
    if (missing > 0 && height() < maximumHeight())
      resize(width(), std::min(maximumHeight(), height() + missing));
  }
  focusFirstField();
  if (responder() && !responderCalled_) {
    responderCalled_ = true;
    QPointer<AppDialog> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self && !self->isPopped() && responder()) responder()(self.data());
    });
  }
}

QCoro::Task<QVariant> showAppDialog(QWidget* context, DialogContentBuilder content,
                                    AppDialogOptions options) {
  auto* dialog = new AppDialog(context, content, options);
  // Subscribe before showing: a responder may answer as soon as the event loop turns.
  auto pending = dialog->result();
  dialog->open();
  co_return co_await std::move(pending);
}

}  // namespace velmora
