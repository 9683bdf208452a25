/*
 * Lists the entries of one code table of the key-management module for the active parish and lets
 * the user create, edit and delete them. TxtOptionsScreenConfig selects the table through its kind
 * and supplies the texts and icons. The screen's binding watches the localizations and the table's
 * provider, and calls refresh on changes. refresh either rebuilds one TxtOptionRow per entry or
 * switches to the loading, error or empty page. The New button and each row's edit and delete
 * actions start the editTxtEntry and removeTxtEntry coroutines, which ask the user through a
 * dialog, write through the table's notifier and report the outcome on the parish's message bus.
 */
#include "modules/key_management/presentation/settings/txt_options_settings_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/key_management/data/key_management_errors.h"
#include "modules/key_management/presentation/settings/key_settings_field.h"
#include "modules/key_management/presentation/settings/key_settings_texts.h"
#include "modules/key_management/presentation/settings/txt_configuration_dialog.h"
#include "modules/key_management/state/key_management_providers.h"
#include "platform/state/scope_handle.h"
#include "shared/components/app_buttons.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/confirmation_dialog.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

constexpr std::uint32_t kTxtEditIcon = 0xF00D;
constexpr std::uint32_t kTxtDeleteIcon = 0xE1BB;
constexpr std::uint32_t kTxtAddIcon = 0xE047;

using TxtScreenRef = QPointer<TxtOptionsSettingsScreen>;

// The name an entry goes by: txtName, else txtSys, else `fallback`.
QString txtNameOf(const TxtModel& entry, const QString& fallback) {
  // Example: an entry with an empty txtName and txtSys "ABC" goes by "ABC". With both empty, it
  // goes by the fallback.
  if (!entry.txtName.isEmpty()) return entry.txtName;
  if (entry.txtSys && !entry.txtSys->isEmpty()) return *entry.txtSys;
  return fallback;
}

struct TxtScreenContext {
  const AppLocalizations* l10n;
  QString kind;
  QString label;
  // The code table of the parish the screen was opened for.
  KeyTxtOptionsKey table;
};

// Taken once, when a coroutine starts, so the table and its parish stay those of the click even if
// the active parish changes while a dialog is open.
TxtScreenContext contextOf(TxtOptionsSettingsScreen& screen) {
  const AppLocalizations* l10n = screen.providers().read(appLocalizationsProvider);
  const QString kind = screen.config().kind;
  return {l10n, kind, screen.config().itemLabel(*l10n),
          KeyTxtOptionsKey{kind, readActiveTenantId(screen.providers())}};
}

// The messages of a change of the code table, told in the table's parish only.
TenantMessages codeTableMessages(TxtOptionsSettingsScreen& screen, const TxtScreenContext& c) {
  // Built before the dialog is awaited, so the report concerns the parish the change was made in.
  return TenantMessages(&screen.providers(), c.table.tenantId);
}

void reportSaved(const TenantMessages& messages, const TxtScreenContext& c, std::exception_ptr failure) {
  reportKeySettingsChange(
      messages, failure, KeySettingsTexts::saveFailedPrefix(*c.l10n),
      localizedText(*c.l10n, c.label + QStringLiteral(" gespeichert."), c.label + QStringLiteral(" saved."),
                    c.label + QStringLiteral(" enregistré(e)."), c.label + QStringLiteral(" salvata.")));
}

// Creates an entry (none given) or edits the given one.
QCoro::Task<void> editTxtEntry(TxtScreenRef screen, std::optional<TxtModel> existing) {
  // The screen may already be gone by the time the coroutine starts.
  if (!screen) co_return;
  // The scope outlives the await; its container and its truth value tell whether the screen's
  // providers can still be used afterwards.
  const platform::ScopeGuard<TxtOptionsSettingsScreen> scope(&screen->providers(), screen.data());
  const TxtScreenContext c = contextOf(*screen);
  const TenantMessages messages = codeTableMessages(*screen, c);
  // Decided before `existing` is moved into the dialog call.
  const bool isNew = !existing.has_value();
  auto asked = showTxtConfigurationDialog(screen, c.kind, c.label, std::move(existing));
  const std::optional<TxtModel> edited = co_await std::move(asked);
  platform::ProviderContainer* providers = scope.container();
  // Nothing is written when the dialog returned no entry or the scope no longer yields a
  // container.
  if (!edited || !providers) co_return;
  std::exception_ptr failure;
  // Both a failed write and a successful one reach the report; the caught exception becomes the
  // reason.
  try {
    KeyTxtOptionsNotifier& notifier = providers->notifier(keyTxtOptionsProvider(c.table));
    if (isNew) {
      auto task = notifier.addOption(*edited);
      (void)co_await std::move(task);
    } else {
      auto task = notifier.updateOption(*edited);
      (void)co_await std::move(task);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // No report once the scope has ended.
  if (scope) reportSaved(messages, c, failure);
}

QCoro::Task<void> removeTxtEntry(TxtScreenRef screen, TxtModel entry) {
  if (!screen) co_return;
  const platform::ScopeGuard<TxtOptionsSettingsScreen> scope(&screen->providers(), screen.data());
  const TxtScreenContext c = contextOf(*screen);
  const TenantMessages messages = codeTableMessages(*screen, c);
  const AppLocalizations& l10n = *c.l10n;
  const QString q = QStringLiteral("\"");
  // An entry with neither a name nor a txtSys is quoted as empty in the question.
  const QString name = txtNameOf(entry, QString());
  const QString& label = c.label;
  const QString title =
      localizedText(l10n, label + QStringLiteral(" löschen"), QStringLiteral("Delete ") + label,
                    QStringLiteral("Supprimer ") + label, QStringLiteral("Elimina ") + label);
  const QString message = localizedText(l10n,
                                        QStringLiteral("Möchten Sie die ") + label + QStringLiteral(" ") + q +
                                            name + q + QStringLiteral(" wirklich löschen?"),
                                        QStringLiteral("Do you really want to delete the ") + label +
                                            QStringLiteral(" ") + q + name + q + QStringLiteral("?"),
                                        QStringLiteral("Voulez-vous vraiment supprimer ") + label +
                                            QStringLiteral(" ") + q + name + q + QStringLiteral(" ?"),
                                        QStringLiteral("Vuoi davvero eliminare ") + label +
                                            QStringLiteral(" ") + q + name + q + QStringLiteral("?"));
  // The question passes through shownServerText because it contains the entry's name, which comes
  // from the server.
  auto asked = showConfirmationDialog(screen, title, shownServerText(message), KeySettingsTexts::cancel(l10n),
                                      KeySettingsTexts::remove(l10n));
  const bool confirmed = co_await std::move(asked);
  platform::ProviderContainer* providers = scope.container();
  if (!confirmed || !providers) co_return;
  std::exception_ptr failure;
  try {
    auto task = providers->notifier(keyTxtOptionsProvider(c.table)).removeOption(entry);
    co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  // The delete has already happened by this point; only its report is skipped.
  if (!scope) co_return;
  reportKeySettingsChange(
      messages, failure, KeySettingsTexts::deleteFailedPrefix(l10n),
      localizedText(l10n, label + QStringLiteral(" gelöscht."), label + QStringLiteral(" deleted."),
                    label + QStringLiteral(" supprimé(e)."), label + QStringLiteral(" eliminata.")));
}

QFrame* rowDivider(QWidget* parent) {
  auto* holder = new QFrame(parent);
  holder->setObjectName(QStringLiteral("txtRowDivider"));
  auto* row = new QHBoxLayout(holder);
  // The 16 px indent on each side matches the row's left margin, so the line starts in line with
  // the row content.
  row->setContentsMargins(16, 0, 16, 0);
  row->addWidget(appDialogDivider(holder));
  return holder;
}

}  // namespace

TxtOptionsScreenConfig TxtOptionsScreenConfig::keyCategories() {
  // The kind string selects the table in KeyTxtOptionsKey and becomes the txtArt of each entry
  // saved from this screen.
  return {QStringLiteral("schluesseltyp"),
          &KeySettingsTexts::keyCategoriesTitle,
          [](const AppLocalizations& l10n) {
            return localizedText(l10n, "Kategorie", "Category", "Catégorie", "Categoria");
          },
          0xEF37,
          0xEF37,
          [](const AppLocalizations& l10n) {
            return localizedText(l10n, "Keine Kategorien vorhanden.", "No categories available.",
                                 "Aucune catégorie disponible.", "Nessuna categoria disponibile.");
          }};
}

TxtOptionsScreenConfig TxtOptionsScreenConfig::usageTypes() {
  return {
      QStringLiteral("benutzungsart"),
      &KeySettingsTexts::usageTypesTitle,
      [](const AppLocalizations& l10n) {
        return localizedText(l10n, "Benutzungsart", "Type of use", "Type d'utilisation", "Tipo di utilizzo");
      },
      0xE364,
      0xF14C,
      [](const AppLocalizations& l10n) {
        return localizedText(l10n, "Keine Benutzungsarten vorhanden.", "No types of use available.",
                             "Aucun type d'utilisation disponible.", "Nessun tipo di utilizzo disponibile.");
      }};
}

// ---- a row ----

TxtOptionRow::TxtOptionRow(const TxtModel& entry, std::uint32_t icon, const AppLocalizations& l10n,
                           Actions actions, QWidget* parent)
    : QFrame(parent), entry_(entry), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("txtOptionRow"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Only the focused row gets a tinted background: the primary colour at 10 % alpha, written with
  // three decimals.
  setThemedStyleSheet(this, [](const AppTheme& theme) {
    QColor focus = theme.colorScheme.primary;
    focus.setAlphaF(0.10f);
    return QStringLiteral("QFrame#txtOptionRow:focus { background: rgba(%1,%2,%3,%4); border-radius: 6px; }")
        .arg(focus.red())
        .arg(focus.green())
        .arg(focus.blue())
        .arg(QString::number(focus.alphaF(), 'f', 3));
  });
  const AppTheme& theme = currentTheme();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 6, 8, 6);
  row->setSpacing(0);
  auto* leading = new QLabel(this);
  leading->setPixmap(AppIcons::pixmap(icon, 18, theme.colorScheme.primary, devicePixelRatioF()));
  leading->setFixedSize(18, 18);
  row->addWidget(leading, 0, Qt::AlignVCenter);
  row->addSpacing(16);

  auto* texts = new QVBoxLayout();
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(0);
  // A dash stands in for an entry without any name.
  title_ = new QLabel(shownServerText(txtNameOf(entry, QStringLiteral("–"))), this);
  title_->setObjectName(QStringLiteral("txtRowTitle"));
  title_->setTextFormat(Qt::PlainText);
  VelmoraTextStylesX::apply(title_, UITextRole::body, UIRegion::content);
  texts->addWidget(title_);
  // The subtitle and sort labels exist only when the entry has those values; subtitle() and
  // sortText() return empty strings otherwise.
  if (entry.txtShortTerm) {
    subtitle_ = new QLabel(shownServerText(*entry.txtShortTerm), this);
    subtitle_->setObjectName(QStringLiteral("txtRowSubtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    VelmoraTextStylesX::apply(subtitle_, UITextRole::label, UIRegion::content);
    texts->addWidget(subtitle_);
  }
  row->addLayout(texts, 1);
  if (entry.txtSort) {
    // A sort order of 5 shows as "#5".
    sort_ = new QLabel(QStringLiteral("#") + QString::number(*entry.txtSort), this);
    sort_->setObjectName(QStringLiteral("txtRowSort"));
    VelmoraTextStylesX::apply(sort_, UITextRole::label, UIRegion::content);
    row->addWidget(sort_, 0, Qt::AlignVCenter);
    row->addSpacing(8);
  }
  edit_ = createIconButton(kTxtEditIcon, KeySettingsTexts::edit(l10n), this, 18);
  edit_->setObjectName(QStringLiteral("txtRowEdit"));
  // Focusable buttons let refresh restore the focus to the same button after a rebuild, matched by
  // object name.
  edit_->setFocusPolicy(Qt::StrongFocus);
  connect(edit_, &QToolButton::clicked, this, [this] {
    if (actions_.edit) actions_.edit();
  });
  row->addWidget(edit_, 0, Qt::AlignVCenter);
  delete_ = createIconButton(kTxtDeleteIcon, KeySettingsTexts::remove(l10n), this, 18);
  delete_->setObjectName(QStringLiteral("txtRowDelete"));
  // The delete icon is redrawn in the theme's error colour, replacing the icon createIconButton
  // set.
  delete_->setIcon(AppIcons::icon(kTxtDeleteIcon, theme.colorScheme.error));
  delete_->setFocusPolicy(Qt::StrongFocus);
  connect(delete_, &QToolButton::clicked, this, [this] {
    if (actions_.remove) actions_.remove();
  });
  row->addWidget(delete_, 0, Qt::AlignVCenter);
  // Screen readers announce the row by the same text its title shows.
  setAccessibleName(title_->text());
}

QString TxtOptionRow::title() const {
  return title_->text();
}
QString TxtOptionRow::subtitle() const {
  return subtitle_ ? subtitle_->text() : QString();
}
QString TxtOptionRow::sortText() const {
  return sort_ ? sort_->text() : QString();
}

void TxtOptionRow::keyPressEvent(QKeyEvent* event) {
  // Enter edits, and Up and Down move between rows; other keys go to QFrame.
  if (!handleKeySettingsRowKey(this, event, actions_.edit)) QFrame::keyPressEvent(event);
}

void TxtOptionRow::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // The release must fall inside the row, so pressing and dragging off the row does not open the
  // editor.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && actions_.edit)
    actions_.edit();
}

// ---- the screen ----

TxtOptionsSettingsScreen::TxtOptionsSettingsScreen(platform::ProviderContainer& providers,
                                                   TxtOptionsScreenConfig config, QWidget* parent)
    : QWidget(parent),
      providers_(providers),
      config_(std::move(config)),
      binding_(
          this, [this] { refresh(); }, &providers) {
  setObjectName(QStringLiteral("txtOptionsSettingsScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(12, 10, 12, 8);
  heading_ = new QLabel(header);
  heading_->setTextFormat(Qt::PlainText);
  headerRow->addWidget(heading_, 1);
  new_ = createFilledButton(QString(), header, UIRegion::content, kTxtAddIcon);
  new_->setObjectName(QStringLiteral("txtOptionsNew"));
  new_->setIconSize(QSize(16, 16));
  new_->setMinimumHeight(32);
  new_->setProperty(ButtonVariant::kDensityProperty, QString::fromLatin1(ButtonVariant::kCompact));
  connect(new_, &QPushButton::clicked, this, [this] {
    auto task = editTxtEntry(TxtScreenRef(this), std::nullopt);
    (void)task;
  });
  headerRow->addWidget(new_);
  column->addWidget(header);
  column->addWidget(appDialogDivider(this));

  body_ = new QStackedWidget(this);
  loading_ = makeBusyPage(body_, 28);
  body_->addWidget(loading_);

  error_ = new LoadFailurePanel(body_);
  error_->setObjectName(QStringLiteral("txtOptionsError"));
  body_->addWidget(error_);
  connect(
      error_, &LoadFailurePanel::retryRequested, this,
      [this] {
        // Invalidates the table that was shown, which may differ from the parish active at the
        // moment of the click. The queued connection delays this until the panel's own signal
        // handler has returned.
        providers_.invalidate(keyTxtOptionsProvider(KeyTxtOptionsKey{config_.kind, shownTenant_}));
      },
      Qt::QueuedConnection);

  empty_ = new QWidget(body_);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setContentsMargins(24, 24, 24, 24);
  emptyColumn->setSpacing(16);
  emptyColumn->addStretch(1);
  emptyIcon_ = new QLabel(empty_);
  emptyIcon_->setFixedSize(48, 48);
  emptyColumn->addWidget(emptyIcon_, 0, Qt::AlignHCenter);
  // The empty page centres its icon and message between two stretches.
  emptyText_ = makeMessagePage(empty_, QStringLiteral("txtOptionsEmpty"));
  emptyColumn->addWidget(emptyText_);
  emptyColumn->addStretch(1);
  body_->addWidget(empty_);

  auto* scroll = new QScrollArea(body_);
  // Combined with the fixed horizontal policy below, the list follows the width of the viewport.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget(scroll);
  list_->setObjectName(QStringLiteral("txtOptionsList"));
  listColumn_ = new QVBoxLayout(list_);
  listColumn_->setContentsMargins(0, 8, 0, 8);
  listColumn_->setSpacing(0);
  // The stretch stays last because rows are inserted before it, which keeps short lists at the
  // top.
  listColumn_->addStretch(1);
  scroll->setWidget(list_);
  // The pages are added in this order: loading 0, error 1, empty 2, list 3. refresh relies on
  // index 3.
  body_->addWidget(scroll);
  column->addWidget(body_, 1);

  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] {
    // Clearing the cache makes the next refresh set and restyle the heading, button and empty-page
    // texts again.
    texts_ = nullptr;
    binding_.rebuild();
  });
  binding_.rebuild();
}

QList<TxtOptionRow*> TxtOptionsSettingsScreen::rows() const {
  // Dividers are plain QFrames, so only the rows are returned.
  return list_->findChildren<TxtOptionRow*>(Qt::FindDirectChildrenOnly);
}

QString TxtOptionsSettingsScreen::placeholderText() const {
  // Empty while loading or while the list is shown.
  if (body_->currentWidget() == error_) return error_->message();
  if (body_->currentWidget() == empty_) return emptyText_->text();
  return QString();
}

void TxtOptionsSettingsScreen::refresh() {
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  // The texts are set only when the localizations object changes, not on every change of the
  // table.
  if (texts_ != &l10n) {
    texts_ = &l10n;
    heading_->setText(config_.title(l10n));
    VelmoraTextStylesX::apply(heading_, UITextRole::title, UIRegion::content);
    new_->setText(KeySettingsTexts::newEntry(l10n));
    emptyText_->setText(config_.emptyText(l10n));
    VelmoraTextStylesX::apply(emptyText_, UITextRole::body, UIRegion::content);
    QColor faint = currentTheme().colorScheme.onSurface;
    faint.setAlphaF(0.3f);
    emptyIcon_->setPixmap(AppIcons::pixmap(config_.emptyIcon, 48, faint, devicePixelRatioF()));
  }
  // Watching the active parish makes the screen follow a change of parish by showing that parish's
  // table.
  const KeyTxtOptionsKey table{config_.kind, watchActiveTenantId(binding_)};
  const auto value = binding_.watch(keyTxtOptionsProvider(table));

  std::optional<int64_t> focusedId;
  QString focusedPart;
  // Before the rows are destroyed, the focused entry's id is recorded, together with the object
  // name of the focused button in it. The name is empty when the row itself has the focus.
  if (QWidget* focused = QApplication::focusWidget(); focused && list_->isAncestorOf(focused)) {
    QWidget* w = focused;
    while (w && !qobject_cast<TxtOptionRow*>(w)) w = w->parentWidget();
    if (auto* row = qobject_cast<TxtOptionRow*>(w)) {
      focusedId = row->entry().id;
      focusedPart = focused == row ? QString() : focused->objectName();
    }
  }
  // Every direct child widget goes, rows and dividers alike; the stretch is a layout item and
  // stays. Unparenting removes them from rows() at once, and deleteLater keeps a widget whose
  // handler is still running from being destroyed under it.
  for (QWidget* old : list_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }

  // Remembered for the retry button, which reloads this table.
  shownTenant_ = table.tenantId;
  // The error page appears only when there is no value; if an earlier list exists alongside the
  // error, that list is still shown.
  if (value.hasError() && !value.valueOrNull()) {
    error_->setTexts(
        KeySettingsTexts::errorPrefix(l10n) + shownServerText(keyManagementErrorText(l10n, value.error())),
        l10n.loadRetry(), !value.isLoading());
    body_->setCurrentWidget(error_);
    return;
  }
  const std::vector<TxtModel>* entries = value.valueOrNull();
  // No value and no error: still loading.
  if (!entries) {
    body_->setCurrentWidget(loading_);
    return;
  }
  if (entries->empty()) {
    body_->setCurrentWidget(empty_);
    return;
  }
  TxtScreenRef self(this);
  int at = 0;
  QWidget* refocus = nullptr;
  for (const TxtModel& entry : *entries) {
    // A divider goes before every row but the first. For three entries the order is row, divider,
    // row, divider, row, followed by the stretch at index 5.
    if (at > 0) listColumn_->insertWidget(at++, rowDivider(list_));
    TxtOptionRow::Actions actions;
    // Each action captures its entry by value, so it acts on the entry as shown even if the table
    // changes later.
    actions.edit = [self, entry] {
      auto task = editTxtEntry(self, entry);
      (void)task;
    };
    actions.remove = [self, entry] {
      auto task = removeTxtEntry(self, entry);
      (void)task;
    };
    auto* row = new TxtOptionRow(entry, config_.itemIcon, l10n, std::move(actions), list_);
    listColumn_->insertWidget(at++, row);
    if (focusedId && *focusedId == entry.id) {
      // The same entry regains the focus on the same button when that button is found, and on the
      // row otherwise.
      refocus = focusedPart.isEmpty() ? row : row->findChild<QWidget*>(focusedPart);
      if (!refocus) refocus = row;
    }
  }
  body_->setCurrentWidget(body_->widget(3));
  if (refocus) refocus->setFocus(Qt::OtherFocusReason);
}

}  // namespace velmora
