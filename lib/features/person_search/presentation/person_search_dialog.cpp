#include "features/person_search/presentation/person_search_dialog.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcorofuture.h>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/localized_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "features/person_search/presentation/widgets/person_search_header.h"
#include "features/person_search/presentation/widgets/person_search_message.h"
#include "features/person_search/presentation/widgets/person_search_result_tile.h"
#include "modules/search/services/person_search_backend.h"
#include "platform/router/after_frame.h"
#include "platform/state/consumer_binding.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

QString personSearchText(const AppLocalizations* l10n, const QString& de, const QString& en,
                         const QString& fr, const QString& it) {
  return l10n ? localizedText(*l10n, de, en, fr, it) : de;
}

constexpr int kPersonSearchListHeight = 420;
constexpr int kPersonSearchListMinHeight = 120;
constexpr double kPersonSearchMaxHeightShare = 0.82;

// The list of hits asks for its full 420 whatever it holds, so the dialog opens at the height its
// rules give for the window (the full list, or 82 % of the window on low ones) and keeps it while
// the hint, the spinner and the hits take turns.
class PersonSearchList : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), kPersonSearchListHeight}; }
};

}  // namespace

QCoro::Task<std::optional<PersonSearchSelection>> showPersonSearchDialog(QWidget* context,
                                                                         QString initialQuery,
                                                                         int64_t tenantId) {
  platform::ProviderContainer* container = context ? platform::providerContainerOf(context) : nullptr;
  if (!container) co_return std::nullopt;
  const AppLocalizations* l10n = container->read(appLocalizationsProvider);
  QPointer<PersonSearchDialog> dialog = new PersonSearchDialog(personSearchBackend(*container, tenantId),
                                                               l10n, initialQuery, context->window());
  dialog->open();
  co_return co_await dialog->result();
}

std::pair<int, int> PersonSearchDialog::widthRange(int windowWidth) {
  const int minimum = windowWidth < 560 ? std::max(0, windowWidth - 32) : 520;
  return {minimum, std::max(minimum, std::min(680, windowWidth - 32))};
}

PersonSearchDialog::PersonSearchDialog(PersonSearchController::Backend backend, const AppLocalizations* l10n,
                                       const QString& initialQuery, QWidget* parent)
    : QDialog(parent),
      l10n_(l10n),
      promise_(std::make_shared<QPromise<std::optional<PersonSearchSelection>>>()) {
  promise_->start();
  setObjectName(QStringLiteral("personSearchDialog"));
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  // A window of its own without a frame: its rounded corners are cut by a mask (see resizeEvent),
  // not left see-through, which a desktop without compositing shows black.
  setWindowFlag(Qt::FramelessWindowHint);
  const auto say = [l10n](const char* de, const char* en, const char* fr, const char* it) {
    return personSearchText(l10n, QString::fromUtf8(de), QString::fromUtf8(en), QString::fromUtf8(fr),
                            QString::fromUtf8(it));
  };
  setWindowTitle(say("Person suchen", "Find person", "Rechercher une personne", "Cerca persona"));

  controller_ = new PersonSearchController(std::move(backend), l10n, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new PersonSearchHeader(windowTitle(), say("Schließen", "Close", "Fermer", "Chiudi"), this);
  makeDialogDragHandle(header_);
  connect(header_, &PersonSearchHeader::closeRequested, this, [this] { finish(std::nullopt); });
  column->addWidget(header_);
  column->addWidget(appDialogDivider(this));

  auto* inputBox = new QWidget(this);
  auto* inputLayout = new QVBoxLayout(inputBox);
  inputLayout->setContentsMargins(16, 16, 16, 16);
  input_ = new QLineEdit(inputBox);
  input_->setObjectName(QStringLiteral("personSearchInput"));
  input_->setPlaceholderText(say("Name suchen", "Search name", "Rechercher un nom", "Cerca nome"));
  input_->addAction(AppIcons::icon(0xE567), QLineEdit::LeadingPosition);
  clear_ = input_->addAction(AppIcons::icon(0xE16A), QLineEdit::TrailingPosition);
  clear_->setToolTip(say("Leeren", "Clear", "Effacer", "Svuota"));
  clear_->setVisible(false);
  inputLayout->addWidget(input_);
  column->addWidget(inputBox);

  stack_ = new QStackedWidget(this);
  messagePage_ = new QWidget(stack_);
  messageLayout_ = new QVBoxLayout(messagePage_);
  messageLayout_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(messagePage_);

  loadingPage_ = makeBusyPage(stack_, 28);
  stack_->addWidget(loadingPage_);

  listPage_ = new QWidget(stack_);
  auto* listLayout = new QVBoxLayout(listPage_);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(0);
  listProgress_ = new QProgressBar(listPage_);
  listProgress_->setRange(0, 0);
  setThemedStyleSheet(listProgress_, progressBarStyleSheet);
  listProgress_->setTextVisible(false);
  listProgress_->setFixedHeight(2);
  listLayout->addWidget(listProgress_);
  listScroll_ = new PersonSearchList(listPage_);
  listScroll_->setFrameShape(QFrame::NoFrame);
  // The keyboard goes from the input straight to the hits.
  listScroll_->setFocusPolicy(Qt::NoFocus);
  listScroll_->setWidgetResizable(true);
  listScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // 420 high where the window leaves room; on lower windows the list gives way, so that it ends
  // inside the dialog and its last tile can be scrolled to.
  listScroll_->setMinimumHeight(kPersonSearchListMinHeight);
  listScroll_->setMaximumHeight(kPersonSearchListHeight);
  listScroll_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  listScroll_->viewport()->setAutoFillBackground(false);
  listLayout->addWidget(listScroll_);
  stack_->addWidget(listPage_);
  column->addWidget(stack_, 1);

  connect(controller_, &PersonSearchController::changed, this, &PersonSearchDialog::refresh);
  connect(controller_, &PersonSearchController::chosen, this,
          [this](const PersonSearchSelection& selection) { finish(selection); });

  input_->setText(initialQuery);
  controller_->textChanged(initialQuery);
  connect(input_, &QLineEdit::textChanged, controller_, &PersonSearchController::textChanged);
  connect(input_, &QLineEdit::returnPressed, this, [this] { controller_->submit(input_->text()); });
  input_->installEventFilter(this);
  connect(clear_, &QAction::triggered, this, [this] {
    controller_->clear();
    const QSignalBlocker quiet(input_);
    input_->clear();
    input_->setFocus();
    refresh();
  });

  // Size: 520 to 680 wide, at most 82 % of the window's height.
  const QWidget* window = parent ? parent->window() : nullptr;
  const int windowWidth = window ? window->width() : 800;
  const int windowHeight = window ? window->height() : 720;
  const auto [minimum, maximum] = widthRange(windowWidth);
  setMinimumWidth(minimum);
  setMaximumWidth(maximum);
  setMaximumHeight(static_cast<int>(windowHeight * kPersonSearchMaxHeightShare));
  // The stack's hint is that of the page it shows (the hint until a search ran): the dialog takes
  // the height of the full list of hits instead, whichever page comes first.
  const int withFullList = sizeHint().height() - stack_->sizeHint().height() + listPage_->sizeHint().height();
  resize(maximum, std::min(withFullList, maximumHeight()));
  refresh();

  platform::runAfterFrame(this, [this] {
    input_->setFocus();
    if (input_->text().trimmed().size() >= PersonSearchController::kMinQueryLength)
      controller_->submit(input_->text());
  });
}

PersonSearchDialog::~PersonSearchDialog() {
  // Torn down without a choice (a reset of the application): the caller gets nothing.
  complete(std::nullopt);
}

QToolButton* PersonSearchDialog::closeButton() const {
  return header_->closeButton();
}

QCoro::Task<std::optional<PersonSearchSelection>> PersonSearchDialog::result() {
  QFuture<std::optional<PersonSearchSelection>> future = promise_->future();
  co_await future;
  co_return future.resultCount() > 0 ? future.result() : std::nullopt;
}

void PersonSearchDialog::complete(std::optional<PersonSearchSelection> selection) {
  if (finished_) return;
  finished_ = true;
  promise_->addResult(std::move(selection));
  promise_->finish();
}

void PersonSearchDialog::finish(std::optional<PersonSearchSelection> selection) {
  if (finished_) return;
  const int code = selection ? QDialog::Accepted : QDialog::Rejected;
  complete(std::move(selection));
  done(code);
}

void PersonSearchDialog::done(int code) {
  complete(std::nullopt);
  QDialog::done(code);
}

void PersonSearchDialog::paintEvent(QPaintEvent*) {
  // The whole rectangle: the mask leaves out the corners.
  QPainter painter(this);
  painter.fillRect(rect(), currentTheme().colorScheme.surfaceContainerHigh);
}

QRegion PersonSearchDialog::roundedRegion(const QSize& size) {
  QPainterPath path;
  path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), kCornerRadius, kCornerRadius);
  return QRegion(path.toFillPolygon().toPolygon());
}

void PersonSearchDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  setMask(roundedRegion(size()));
}

void PersonSearchDialog::showMessage(std::uint32_t icon, const QString& text) {
  if (message_ && message_->icon() == icon && message_->textLabel()->text() == text) return;
  if (message_) message_->deleteLater();
  message_ = new PersonSearchMessage(icon, text, messagePage_);
  messageLayout_->addWidget(message_);
  stack_->setCurrentWidget(messagePage_);
}

void PersonSearchDialog::refresh() {
  clear_->setVisible(!input_->text().trimmed().isEmpty());
  const auto say = [this](const char* de, const char* en, const char* fr, const char* it) {
    return personSearchText(l10n_, QString::fromUtf8(de), QString::fromUtf8(en), QString::fromUtf8(fr),
                            QString::fromUtf8(it));
  };
  const PersonSearchController& state = *controller_;
  // Typed text waiting for its search counts as a search under way: nothing is said to be found
  // before the answer came.
  const bool busy = state.isLoading() || state.isSearchPending();
  if (state.errorText()) {
    content_ = Content::error;
    showMessage(0xE238, *state.errorText());
  } else if (state.isQueryTooShort()) {
    content_ = Content::tooShort;
    showMessage(0xE49C, say("Mindestens 2 Zeichen eingeben.", "Enter at least 2 characters.",
                            "Saisissez au moins 2 caractères.", "Inserisci almeno 2 caratteri."));
  } else if (busy && state.results().empty()) {
    content_ = Content::loading;
    stack_->setCurrentWidget(loadingPage_);
  } else if (state.results().empty()) {
    content_ = Content::empty;
    showMessage(0xF279, say("Keine Personen gefunden.", "No people found.", "Aucune personne trouvée.",
                            "Nessuna persona trovata."));
  } else {
    content_ = Content::results;
    rebuildTiles();
    listProgress_->setVisible(busy);
    stack_->setCurrentWidget(listPage_);
  }
  if (content_ != Content::error && content_ != Content::tooShort && content_ != Content::empty && message_) {
    message_->deleteLater();
    message_ = nullptr;
  }
}

void PersonSearchDialog::rebuildTiles() {
  const int scrolled = listScroll_->widget() ? listScroll_->verticalScrollBar()->value() : 0;
  // The hit that has the keyboard keeps it in the new tiles.
  std::optional<int64_t> focused;
  for (PersonSearchResultTile* tile : std::as_const(tiles_))
    if (tile->hasFocus()) focused = tile->personId();
  auto* body = new QWidget(listScroll_);
  body->setAutoFillBackground(false);
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(8, 0, 8, 12);
  list->setSpacing(2);
  tiles_.clear();
  PersonSearchResultTile* refocus = nullptr;
  for (const ResultPersonModel& hit : controller_->results()) {
    auto* tile = new PersonSearchResultTile(
        hit, controller_->previewFor(hit.bwId()), [this, hit] { controller_->choose(hit); },
        l10n_ ? languageOf(*l10n_) : AppLanguage::de, body);
    tile->setEnabled(!controller_->isSelecting());
    tile->installEventFilter(this);
    if (focused && *focused == hit.bwId()) refocus = tile;
    tiles_ << tile;
    list->addWidget(tile);
  }
  list->addStretch(1);
  // The old tiles may be inside their own tap handler: they go later.
  if (QWidget* old = listScroll_->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  listScroll_->setWidget(body);
  listScroll_->verticalScrollBar()->setValue(scrolled);
  if (refocus && refocus->isEnabled()) refocus->setFocus(Qt::OtherFocusReason);
}

bool PersonSearchDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // A tile reached by the keyboard scrolls into view.
    if (auto* tile = qobject_cast<PersonSearchResultTile*>(watched); tile && tiles_.contains(tile))
      listScroll_->ensureWidgetVisible(tile, 0, 8);
    return false;
  }
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  const auto focusTile = [this](qsizetype index) {
    if (index < 0 || index >= tiles_.size() || !tiles_[index]->isEnabled()) return false;
    tiles_[index]->setFocus(Qt::TabFocusReason);
    return true;
  };
  // From the input, the arrow down leads into the hits; within them the arrows move up and down,
  // and up from the first hit returns to the input.
  if (watched == input_) {
    if (key->key() == Qt::Key_Down && content_ == Content::results) return focusTile(0);
    return false;
  }
  auto* tile = qobject_cast<PersonSearchResultTile*>(watched);
  const qsizetype index = tile ? tiles_.indexOf(tile) : -1;
  if (index < 0) return false;
  if (key->key() == Qt::Key_Down) {
    focusTile(index + 1);
    return true;
  }
  if (key->key() == Qt::Key_Up) {
    if (!focusTile(index - 1)) input_->setFocus(Qt::BacktabFocusReason);
    return true;
  }
  return false;
}

}  // namespace velmora
