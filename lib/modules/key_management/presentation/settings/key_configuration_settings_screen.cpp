/*
 * Builds the key-set settings screen: a header with title, a "Neu" button, a search field and a
 * view-mode switch, three count tiles, and a scrolling list with one tile per visible key set. The
 * screen's binding runs refresh whenever the watched localizations or the tenant's drawer state
 * change, and search edits and theme changes force the same rebuild through it; refresh discards
 * and rebuilds the counts and tiles and restores focus. Tile and header actions start detached
 * coroutines that confirm or edit through a dialog, check open distributions, and hand the change
 * to the drawer notifier, with the outcome reported as tenant messages. The screen is held through
 * QPointer and a scope guard so a coroutine resumed after the screen is gone stops before using it
 * or reporting.
 */
#include "modules/key_management/presentation/settings/key_configuration_settings_screen.h"

#include "modules/key_management/presentation/key_management_view_support.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/key_management/data/key_management_errors.h"
#include "modules/key_management/presentation/settings/key_configuration_dialog.h"
#include "modules/key_management/presentation/settings/key_configuration_rules.h"
#include "modules/key_management/presentation/settings/key_settings_field.h"
#include "modules/key_management/presentation/settings/key_settings_texts.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "platform/state/scope_handle.h"
#include "shared/components/app_buttons.h"
#include "shared/components/compact_switch.h"
#include "shared/components/elided_label.h"
#include "shared/components/flow_layout.h"
#include "shared/components/mode_switch.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/confirmation_dialog.h"
#include "shared/dialogs/unsaved_changes_guard.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// Glyph code points passed to AppIcons for the tiles, pills and header buttons.
constexpr std::uint32_t kKeyIcon = 0xF0624;
constexpr std::uint32_t kEditIcon = 0xF00D;
constexpr std::uint32_t kDeleteIcon = 0xE1BB;
constexpr std::uint32_t kAddIcon = 0xE047;
constexpr std::uint32_t kSearchIcon = 0xE567;
constexpr std::uint32_t kClearIcon = 0xE16A;
constexpr std::uint32_t kPiecesIcon = 0xF134;
constexpr std::uint32_t kOpenIcon = 0xEE98;
constexpr std::uint32_t kTotalIcon = 0xE314;
constexpr std::uint32_t kHookIcon = 0xF424;

// The colour is taken by value, so the caller's colour keeps its alpha; only the returned copy
// changes.
QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

QString rgba(const QColor& color) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(QString::number(color.alphaF(), 'f', 3));
}

QLabel* iconLabel(std::uint32_t icon, int size, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  // The pixmap is rendered at the parent's device pixel ratio so it stays sharp on high-DPI
  // screens; without a parent a ratio of 1.0 is used.
  label->setPixmap(AppIcons::pixmap(icon, size, color, parent ? parent->devicePixelRatioF() : 1.0));
  label->setFixedSize(size, size);
  return label;
}

// Shared by the tile toggle and the edit path, which both refuse to deactivate a key set that
// still has open distributions.
QString deactivationRefused(const AppLocalizations& l10n) {
  return localizedText(l10n, "Schlüssel mit offenen Ausgaben können nicht deaktiviert werden.",
                       "Keys with open distributions cannot be deactivated.",
                       "Les clés avec des remises en cours ne peuvent pas être désactivées.",
                       "Le chiavi con consegne aperte non possono essere disattivate.");
}

QString keySaved(const AppLocalizations& l10n) {
  return localizedText(l10n, "Schlüssel gespeichert.", "Key saved.", "Clé enregistrée.", "Chiave salvata.");
}

// A compact icon button of a tile: icon 16, no padding, 28 x 28.
QToolButton* tileButton(std::uint32_t icon, const QString& tooltip, const QColor& color, const QString& name,
                        QWidget* parent) {
  QToolButton* button = createIconButton(icon, tooltip, parent, 16, true);
  button->setObjectName(name);
  // An invalid colour such as QColor() keeps the icon createIconButton made; a valid one repaints
  // the glyph in that colour.
  if (color.isValid()) button->setIcon(AppIcons::icon(icon, color));
  button->setFixedSize(28, 28);
  // Strong focus makes the buttons reachable with Tab, and refresh can give focus back to them by
  // object name.
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

// ---- what the tiles and the "Neu" button do ----

using ScreenRef = QPointer<KeyConfigurationSettingsScreen>;

const AppLocalizations& textsOf(KeyConfigurationSettingsScreen& screen) {
  // Dereferences the provider's value, so the localizations provider must hold one when an action
  // runs.
  return *screen.providers().read(appLocalizationsProvider);
}

AppMessageBus& busOf(KeyConfigurationSettingsScreen& screen) {
  return screen.providers().notifier(appMessageBusProvider);
}

// The messages of a change made on the screen, told in the screen's parish only.
TenantMessages keyConfigurationMessages(KeyConfigurationSettingsScreen& screen) {
  return TenantMessages(&screen.providers(), screen.tenantId());
}

KeyManagementDrawerNotifier& drawerOf(KeyConfigurationSettingsScreen& screen) {
  return screen.providers().notifier(keyManagementDrawerProvider(screen.tenantId()));
}

// Reads the drawer state at call time instead of the count captured when the tile was built; while
// the state is loading or failed the count is 0.
int openCountNow(KeyConfigurationSettingsScreen& screen, const KeyModel& key) {
  const auto value = screen.providers().read(keyManagementDrawerProvider(screen.tenantId()));
  const KeyManagementDrawerState* state = value.valueOrNull();
  return state ? openDistributionCountForKey(state->distributions, key) : 0;
}

// Runs one change of the catalogue through the drawer's notifier and reports it on the message
// bus: `done` on success, `failedPrefix` and the server's reason otherwise.
// The answer may come after a sign-out or a switch to another parish: it is told in the screen's
// parish only.
template <typename Change>
QCoro::Task<void> changeAndReport(ScreenRef screen, Change change, QString failedPrefix, QString done) {
  // The guard and the tenant-bound messages are taken before the await, so afterwards `scope`
  // tells whether the screen still exists and the report goes to the tenant the change was made
  // in.
  const platform::ScopeGuard<KeyConfigurationSettingsScreen> scope(&screen->providers(), screen.data());
  const TenantMessages messages = keyConfigurationMessages(*screen);
  // Holding the exception as a pointer lets one call report both outcomes; it stays null on
  // success.
  std::exception_ptr failure;
  try {
    // The change is created inside the try, so an exception thrown while starting it is reported
    // like a failed answer.
    auto task = change(drawerOf(*screen));
    co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  // When the screen was destroyed during the change, nothing is reported.
  if (scope) reportKeySettingsChange(messages, failure, failedPrefix, done);
}

QCoro::Task<void> toggleFromTile(ScreenRef screen, KeyModel key, int open) {
  if (!screen) co_return;
  const AppLocalizations& l10n = textsOf(*screen);
  // Uses the open count captured when the tile was built: an active key set with 2 open
  // distributions is refused at once without a server call, while an inactive one with open
  // distributions may still be activated.
  if (key.isActive() && open > 0) {
    busOf(*screen).error(deactivationRefused(l10n));
    co_return;
  }
  // The success text follows the state before the change: an active key set is being deactivated.
  const QString done = key.isActive() ? localizedText(l10n, "Schlüssel deaktiviert.", "Key deactivated.",
                                                      "Clé désactivée.", "Chiave disattivata.")
                                      : localizedText(l10n, "Schlüssel aktiviert.", "Key activated.",
                                                      "Clé activée.", "Chiave attivata.");
  auto reported = changeAndReport(
      screen, [key](KeyManagementDrawerNotifier& drawer) { return drawer.toggleKeyActive(key); },
      KeySettingsTexts::updateFailedPrefix(l10n), done);
  co_await std::move(reported);
}

QCoro::Task<void> removeFromTile(ScreenRef screen, KeyModel key, int open) {
  if (!screen) co_return;
  const AppLocalizations& l10n = textsOf(*screen);
  // Any open distribution blocks deletion, whether the key set is active or not.
  if (open > 0) {
    busOf(*screen).error(localizedText(l10n, "Schlüssel mit offenen Ausgaben können nicht gelöscht werden.",
                                       "Keys with open distributions cannot be deleted.",
                                       "Les clés avec des remises en cours ne peuvent pas être supprimées.",
                                       "Le chiavi con consegne aperte non possono essere eliminate."));
    co_return;
  }
  const QString q = QStringLiteral("\"");
  const QString n = key.schluesselNummer;
  // The key number is quoted in the question, e.g. number K7 gives: Do you really want to delete
  // the key "K7"?
  const QString message = localizedText(
      l10n, QStringLiteral("Möchten Sie den Schlüssel ") + q + n + q + QStringLiteral(" wirklich löschen?"),
      QStringLiteral("Do you really want to delete the key ") + q + n + q + QStringLiteral("?"),
      QStringLiteral("Voulez-vous vraiment supprimer la clé ") + q + n + q + QStringLiteral(" ?"),
      QStringLiteral("Vuoi davvero eliminare la chiave ") + q + n + q + QStringLiteral("?"));
  // The guard is taken before the dialog because the screen may be destroyed while the dialog is
  // open; scope.get() then returns null and the deletion is dropped.
  const platform::ScopeGuard<KeyConfigurationSettingsScreen> scope(&screen->providers(), screen.data());
  auto asked = showConfirmationDialog(
      screen, localizedText(l10n, "Schlüssel löschen", "Delete key", "Supprimer la clé", "Elimina chiave"),
      shownServerText(message), KeySettingsTexts::cancel(l10n), KeySettingsTexts::remove(l10n));
  const bool confirmed = co_await std::move(asked);
  KeyConfigurationSettingsScreen* self = scope.get();
  if (!confirmed || !self) co_return;
  auto reported = changeAndReport(
      self, [key](KeyManagementDrawerNotifier& drawer) { return drawer.removeKey(key); },
      KeySettingsTexts::deleteFailedPrefix(l10n),
      localizedText(l10n, "Schlüssel gelöscht.", "Key deleted.", "Clé supprimée.", "Chiave eliminata."));
  co_await std::move(reported);
}

QCoro::Task<void> editFromTile(ScreenRef screen, KeyModel key) {
  if (!screen) co_return;
  const AppLocalizations& l10n = textsOf(*screen);
  // The open count is read fresh and passed as the dialog's minimum amount, and deactivation is
  // offered only at zero: with 3 open distributions the amount must be at least 3 and the active
  // state cannot be turned off.
  const int open = openCountNow(*screen, key);
  const platform::ScopeGuard<KeyConfigurationSettingsScreen> scope(&screen->providers(), screen.data());
  // Built before the dialog so any refusal below goes to the tenant the edit started in.
  const TenantMessages messages = keyConfigurationMessages(*screen);
  auto asked = showKeyConfigurationDialog(screen, key, open, open == 0, true);
  const std::optional<KeyModel> edited = co_await std::move(asked);
  KeyConfigurationSettingsScreen* self = scope.get();
  if (!edited || !self) co_return;
  // The dialog's answer is checked against the same two rules before anything is sent; refusals
  // here use persistent errors.
  if (key.isActive() && !edited->isActive() && open > 0) {
    messages.persistentError(deactivationRefused(l10n));
    co_return;
  }
  // E.g. 2 open distributions and an edited amount of 1 are refused.
  if (edited->schluesselAnzahl < open) {
    messages.persistentError(
        localizedText(l10n, "Die Anzahl darf nicht kleiner als die offenen Ausgaben sein.",
                      "The amount cannot be lower than the number of open distributions.",
                      "Le nombre ne peut pas être inférieur au nombre de remises en cours.",
                      "La quantità non può essere inferiore al numero di consegne aperte."));
    co_return;
  }
  auto reported = changeAndReport(
      self, [key = *edited](KeyManagementDrawerNotifier& drawer) { return drawer.updateKey(key); },
      KeySettingsTexts::saveFailedPrefix(l10n), keySaved(l10n));
  co_await std::move(reported);
}

QCoro::Task<void> createFromScreen(ScreenRef screen) {
  if (!screen) co_return;
  const platform::ScopeGuard<KeyConfigurationSettingsScreen> scope(&screen->providers(), screen.data());
  // Opens the dialog with its defaults: no existing key set, minimum amount 1, deactivation
  // allowed and the active switch shown.
  auto asked = showKeyConfigurationDialog(screen);
  const std::optional<KeyModel> created = co_await std::move(asked);
  KeyConfigurationSettingsScreen* self = scope.get();
  if (!created || !self) co_return;
  auto reported = changeAndReport(
      self, [key = *created](KeyManagementDrawerNotifier& drawer) { return drawer.addKey(key); },
      KeySettingsTexts::saveFailedPrefix(textsOf(*self)), keySaved(textsOf(*self)));
  co_await std::move(reported);
}

}  // namespace

// ---- display widgets ----

KeyConfigurationStatTile::KeyConfigurationStatTile(const QString& label, int value, QWidget* parent)
    : QFrame(parent) {
  // The object name scopes the style-sheet selector to this frame, so child labels do not inherit
  // its background.
  setObjectName(QStringLiteral("keyConfigurationStatTile"));
  setThemedStyleSheet(this, [](const AppTheme& theme) {
    return QStringLiteral("QFrame#keyConfigurationStatTile { background: %1; border-radius: 6px; }")
        .arg(rgba(withAlpha(theme.colorScheme.surfaceContainerHighest, 0.5)));
  });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 6, 8, 6);
  column->setSpacing(1);
  value_ = new QLabel(QString::number(value), this);
  value_->setTextFormat(Qt::PlainText);
  const AppTheme& theme = currentTheme();
  QFont bold = theme.textTheme.bodyMedium.toFont();
  bold.setBold(true);
  value_->setFont(bold);
  column->addWidget(value_);
  label_ = new ElidedLabel(label, 1, this);
  label_->setTextStyle(VelmoraTextStylesX::textStyle(this, UITextRole::label, UIRegion::content));
  column->addWidget(label_);
}

QString KeyConfigurationStatTile::label() const {
  return label_->text();
}
QString KeyConfigurationStatTile::value() const {
  return value_->text();
}

// Renders a small icon-and-text pill; the fixed size policy lets the flow layout pack pills at
// their natural width.
KeyConfigurationInfoPill::KeyConfigurationInfoPill(std::uint32_t icon, const QString& text, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("keyConfigurationInfoPill"));
  setThemedStyleSheet(this, [](const AppTheme& theme) {
    return QStringLiteral("QFrame#keyConfigurationInfoPill { background: %1; border-radius: 9px; }")
        .arg(rgba(withAlpha(theme.colorScheme.surfaceContainerHighest, 0.45)));
  });
  const AppTheme& theme = currentTheme();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 3, 6, 3);
  row->setSpacing(3);
  row->addWidget(iconLabel(icon, 12, theme.colorScheme.onSurfaceVariant, this), 0, Qt::AlignVCenter);
  text_ = new QLabel(text, this);
  text_->setTextFormat(Qt::PlainText);
  VelmoraTextStylesX::apply(text_, UITextRole::label, UIRegion::content);
  row->addWidget(text_, 0, Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString KeyConfigurationInfoPill::text() const {
  return text_->text();
}

KeyConfigurationTile::KeyConfigurationTile(const KeyModel& key, int openCount, int totalCount,
                                           const AppLocalizations& l10n, Actions actions, QWidget* parent)
    : QFrame(parent), key_(key), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("keyConfigurationTile"));
  setFocusPolicy(Qt::StrongFocus);
  setThemedStyleSheet(this, [](const AppTheme& theme) {
    return QStringLiteral(
               "QFrame#keyConfigurationTile { border: 1px solid %1; border-radius: 6px; }"
               "QFrame#keyConfigurationTile:focus { border: 1px solid %2; background: %3; }")
        .arg(theme.colorScheme.outlineVariant.name(), theme.colorScheme.primary.name(),
             rgba(withAlpha(theme.colorScheme.primary, 0.08)));
  });
  const AppTheme& theme = currentTheme();
  const ColorScheme& scheme = theme.colorScheme;
  const QColor muted = scheme.onSurfaceVariant;
  // Screen readers announce the tile by its key number.
  setAccessibleName(shownServerText(key.schluesselNummer));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(9, 7, 5, 7);
  column->setSpacing(0);

  auto* first = new QHBoxLayout();
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(0);
  auto* iconColumn = new QVBoxLayout();
  iconColumn->setContentsMargins(0, 2, 0, 0);
  iconColumn->addWidget(
      iconLabel(kKeyIcon, 16, key.isActive() ? scheme.primary : withAlpha(muted, 0.55), this));
  iconColumn->addStretch(1);
  first->addLayout(iconColumn);
  first->addSpacing(8);

  auto* titleBlock = new QVBoxLayout();
  titleBlock->setContentsMargins(0, 0, 0, 0);
  titleBlock->setSpacing(1);
  title_ = new ElidedLabel(shownServerText(key.schluesselNummer), 1, this);
  title_->setObjectName(QStringLiteral("keyTileTitle"));
  TextStyle titleStyle = VelmoraTextStylesX::textStyle(this, UITextRole::body, UIRegion::content);
  titleStyle.weight = QFont::Bold;
  title_->setTextStyle(titleStyle);
  titleBlock->addWidget(title_);
  // The subtitle is made only for a non-blank description; subtitle_ stays null otherwise and
  // subtitle() then returns an empty string.
  if (!key.schluesselBeschreibung.trimmed().isEmpty()) {
    subtitle_ = new ElidedLabel(shownServerText(key.schluesselBeschreibung), 1, this);
    subtitle_->setObjectName(QStringLiteral("keyTileSubtitle"));
    subtitle_->setTextStyle(VelmoraTextStylesX::textStyle(this, UITextRole::label, UIRegion::content, muted));
    titleBlock->addWidget(subtitle_);
  }
  first->addLayout(titleBlock, 1);

  // An active key set with open distributions gets no change handler: with 1 open distribution the
  // switch shows "on" but the toggle action is never called. Inactive key sets are always
  // switchable.
  const bool switchable = !(key.isActive() && openCount > 0);
  CompactSwitch::Config switchConfig;
  switchConfig.value = key.isActive();
  switchConfig.tooltip = key.isActive()
                             ? localizedText(l10n, "Deaktivieren", "Deactivate", "Désactiver", "Disattiva")
                             : localizedText(l10n, "Aktivieren", "Activate", "Activer", "Attiva");
  if (switchable) {
    switchConfig.onChanged = [this](bool) {
      // The switch follows the key set: the list shows the new state once the server took it.
      switch_->setValue(key_.isActive());
      // The action then runs the server change; the list is rebuilt from the new state when it
      // arrives.
      if (actions_.toggle) actions_.toggle();
    };
  }
  switch_ = new CompactSwitch(switchConfig, this);
  switch_->setObjectName(QStringLiteral("keyTileSwitch"));
  switch_->setFocusPolicy(Qt::StrongFocus);
  switch_->setAccessibleName(*switchConfig.tooltip);
  first->addWidget(switch_, 0, Qt::AlignTop);
  first->addSpacing(6);
  // Edit keeps the default icon colour; delete is drawn in the theme's error colour.
  edit_ = tileButton(kEditIcon, KeySettingsTexts::edit(l10n), QColor(), QStringLiteral("keyTileEdit"), this);
  connect(edit_, &QToolButton::clicked, this, [this] {
    if (actions_.edit) actions_.edit();
  });
  first->addWidget(edit_, 0, Qt::AlignTop);
  first->addSpacing(4);
  delete_ = tileButton(kDeleteIcon, KeySettingsTexts::remove(l10n), scheme.error,
                       QStringLiteral("keyTileDelete"), this);
  connect(delete_, &QToolButton::clicked, this, [this] {
    if (actions_.remove) actions_.remove();
  });
  first->addWidget(delete_, 0, Qt::AlignTop);
  column->addLayout(first);

  column->addSpacing(6);
  auto* pills = new QWidget(this);
  // The pills wrap onto further rows when the tile is narrow.
  auto* flow = new FlowLayout(pills, 5, 5);
  flow->setContentsMargins(0, 0, 0, 0);
  const auto addPill = [&](std::uint32_t icon, const QString& text) {
    auto* pill = new KeyConfigurationInfoPill(icon, text, pills);
    pills_.append(pill);
    flow->addWidget(pill);
  };
  // E.g. amount 5, 2 open and 7 in total give "5 pieces", "2 open" and "7 total" in English; a
  // hook pill such as "Hook 14" is added only for a hook number above 0.
  addPill(kPiecesIcon, QString::number(key.schluesselAnzahl) +
                           localizedText(l10n, " Stück", " pieces", " pièces", " pezzi"));
  addPill(kOpenIcon,
          QString::number(openCount) + localizedText(l10n, " offen", " open", " ouvertes", " aperte"));
  addPill(kTotalIcon,
          QString::number(totalCount) + localizedText(l10n, " total", " total", " au total", " totali"));
  if (key.schluesselHaken > 0)
    addPill(kHookIcon, localizedText(l10n, "Haken ", "Hook ", "Crochet ", "Gancio ") +
                           QString::number(key.schluesselHaken));
  column->addWidget(pills);

  // The remark label exists only for a non-blank remark; remark() returns an empty string
  // otherwise.
  if (!key.schluesselBemerkung.trimmed().isEmpty()) {
    column->addSpacing(5);
    remark_ = new ElidedLabel(shownServerText(key.schluesselBemerkung), 2, this);
    remark_->setObjectName(QStringLiteral("keyTileRemark"));
    remark_->setTextStyle(VelmoraTextStylesX::textStyle(this, UITextRole::label, UIRegion::content, muted));
    column->addWidget(remark_);
  }
}

QStringList KeyConfigurationTile::pillTexts() const {
  QStringList texts;
  // pills_ is filled only by addPill with KeyConfigurationInfoPill objects, which this cast relies
  // on.
  for (QFrame* pill : pills_) texts << static_cast<KeyConfigurationInfoPill*>(pill)->text();
  return texts;
}

QString KeyConfigurationTile::title() const {
  return title_->text();
}
QString KeyConfigurationTile::subtitle() const {
  return subtitle_ ? subtitle_->text() : QString();
}
QString KeyConfigurationTile::remark() const {
  return remark_ ? remark_->text() : QString();
}

void KeyConfigurationTile::keyPressEvent(QKeyEvent* event) {
  // Keys the row handler does not take go to the frame's default handling.
  if (!handleKeySettingsRowKey(this, event, actions_.edit)) QFrame::keyPressEvent(event);
}

// ---- the screen ----

KeyConfigurationSettingsScreen::KeyConfigurationSettingsScreen(platform::ProviderContainer& providers,
                                                               int64_t tenantId, QWidget* parent)
    : QWidget(parent),
      providers_(providers),
      tenantId_(tenantId),
      binding_(
          this, [this] { refresh(); }, &providers) {
  setObjectName(QStringLiteral("keyConfigurationSettingsScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // Page order matters: 0 is the busy page, 1 the content and 2 the failure panel, and refresh
  // selects the content by index 1.
  body_ = new QStackedWidget(this);
  outer->addWidget(body_);

  loading_ = makeBusyPage(body_, 28);
  body_->addWidget(loading_);

  auto* content = new QWidget(body_);
  content->setObjectName(QStringLiteral("keyConfigurationContent"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(content);
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(12, 10, 12, 8);
  headerColumn->setSpacing(0);
  auto* titleRow = new QHBoxLayout();
  titleRow->setContentsMargins(0, 0, 0, 0);
  heading_ = new QLabel(header);
  heading_->setTextFormat(Qt::PlainText);
  titleRow->addWidget(heading_, 1);
  // The button's text is set in retranslate.
  new_ = createFilledButton(QString(), header, UIRegion::content, kAddIcon);
  new_->setObjectName(QStringLiteral("keyConfigurationNew"));
  new_->setIconSize(QSize(16, 16));
  new_->setMinimumHeight(32);
  new_->setProperty(ButtonVariant::kDensityProperty, QString::fromLatin1(ButtonVariant::kCompact));
  connect(new_, &QPushButton::clicked, this, [this] {
    // The task runs detached; the QPointer lets it stop if the screen is destroyed while the
    // dialog is open.
    auto task = createFromScreen(ScreenRef(this));
    (void)task;
  });
  titleRow->addWidget(new_);
  headerColumn->addLayout(titleRow);
  headerColumn->addSpacing(8);

  search_ = new QLineEdit(header);
  search_->setObjectName(QStringLiteral("keyConfigurationSearch"));
  // Qt's own clear button is off; a custom one sits in a layout inside the line edit, and the
  // right text margin of 24 keeps typed text from running under it.
  search_->setClearButtonEnabled(false);
  search_->addAction(AppIcons::icon(kSearchIcon, currentTheme().colorScheme.onSurfaceVariant),
                     QLineEdit::LeadingPosition);
  search_->setTextMargins(0, 0, 24, 0);
  auto* searchRow = new QHBoxLayout(search_);
  searchRow->setContentsMargins(0, 0, 4, 0);
  searchRow->addStretch(1);
  clear_ = createIconButton(kClearIcon, QString(), search_, 18, true);
  clear_->setObjectName(QStringLiteral("keyConfigurationClearSearch"));
  clear_->setCursor(Qt::ArrowCursor);
  clear_->hide();
  searchRow->addWidget(clear_, 0, Qt::AlignVCenter);
  // Clearing gives focus back to the search field.
  connect(clear_, &QToolButton::clicked, search_, [this] {
    search_->clear();
    search_->setFocus(Qt::OtherFocusReason);
  });
  // Every keystroke rebuilds the whole list through the binding, which runs refresh with the new
  // query.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    clear_->setVisible(!text.isEmpty());
    binding_.rebuild();
  });
  headerColumn->addWidget(search_);
  headerColumn->addSpacing(6);
  modeHolder_ = new QWidget(header);
  auto* modeRow = new QHBoxLayout(modeHolder_);
  modeRow->setContentsMargins(0, 0, 0, 0);
  modeRow->addStretch(1);
  headerColumn->addWidget(modeHolder_);
  column->addWidget(header);

  stats_ = new QWidget(content);
  auto* statsRow = new QHBoxLayout(stats_);
  statsRow->setContentsMargins(12, 0, 12, 8);
  statsRow->setSpacing(6);
  column->addWidget(stats_);
  column->addWidget(appDialogDivider(content));

  auto* listStack = new QStackedWidget(content);
  listStack->setObjectName(QStringLiteral("keyConfigurationListStack"));
  auto* scroll = new QScrollArea(listStack);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget(scroll);
  list_->setObjectName(QStringLiteral("keyConfigurationList"));
  listColumn_ = new QVBoxLayout(list_);
  listColumn_->setContentsMargins(10, 10, 10, 10);
  listColumn_->setSpacing(6);
  listColumn_->addStretch(1);
  scroll->setWidget(list_);
  listStack->addWidget(scroll);
  column->addWidget(listStack, 1);
  body_->addWidget(content);

  placeholder_ = new LoadFailurePanel(body_);
  placeholder_->setObjectName(QStringLiteral("keyConfigurationPlaceholder"));
  body_->addWidget(placeholder_);
  connect(
      placeholder_, &LoadFailurePanel::retryRequested, this,
      [this] { key_views::reloadKeyManagement(&providers_, tenantId_); }, Qt::QueuedConnection);

  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] {
    texts_ = nullptr;  // the header's styles and the tiles' colours are taken again
    binding_.rebuild();
  });
  // Builds the first state right away, showing the busy page until the drawer has data.
  binding_.rebuild();
}

QList<KeyConfigurationStatTile*> KeyConfigurationSettingsScreen::statTiles() const {
  // Only direct children are taken, so tiles never count widgets nested inside them.
  return stats_->findChildren<KeyConfigurationStatTile*>(Qt::FindDirectChildrenOnly);
}

QList<KeyConfigurationTile*> KeyConfigurationSettingsScreen::tiles() const {
  return list_->findChildren<KeyConfigurationTile*>(Qt::FindDirectChildrenOnly);
}

// Empty while loading; the failure message on the failure page; otherwise the empty-list text, or
// empty when tiles are shown.
QString KeyConfigurationSettingsScreen::placeholderText() const {
  if (body_->currentWidget() == loading_) return QString();
  if (body_->currentWidget() == placeholder_) return placeholder_->message();
  return empty_ ? empty_->text() : QString();
}

void KeyConfigurationSettingsScreen::retranslate(const AppLocalizations& l10n) {
  // The stored pointer is what refresh compares with the watched localizations to detect a
  // language change.
  texts_ = &l10n;
  heading_->setText(localizedText(l10n, "Schlüssel", "Key", "Clé", "Chiave"));
  VelmoraTextStylesX::apply(heading_, UITextRole::title, UIRegion::content);
  new_->setText(KeySettingsTexts::newEntry(l10n));
  search_->setPlaceholderText(localizedText(l10n, "Suchen", "Search", "Rechercher", "Cerca"));
  search_->setAccessibleName(search_->placeholderText());
  clear_->setToolTip(
      localizedText(l10n, "Suche löschen", "Clear search", "Effacer la recherche", "Cancella ricerca"));
  clear_->setIcon(AppIcons::icon(kClearIcon, currentTheme().colorScheme.onSurfaceVariant));
}

void KeyConfigurationSettingsScreen::rebuildModeSwitch(const AppLocalizations& l10n, int value) {
  // An existing switch only takes the new value; a new one is built only after refresh deleted it
  // on a language change, so its labels follow the language.
  if (mode_) {
    mode_->setValue(value);
    return;
  }
  ActiveDataViewModeSwitch::Options options;
  options.value = static_cast<ActiveDataViewMode>(value);
  options.offLabel = localizedText(l10n, "Aktiv", "Active", "Actif", "Attivo");
  options.onLabel = localizedText(l10n, "Alle", "All", "Tous", "Tutti");
  options.offTooltip = localizedText(l10n, "Nur aktive Schlüssel anzeigen", "Show active keys only",
                                     "Afficher uniquement les clés actives", "Mostra solo le chiavi attive");
  options.onTooltip = localizedText(l10n, "Alle Schlüssel anzeigen", "Show all keys",
                                    "Afficher toutes les clés", "Mostra tutte le chiavi");
  options.region = UIRegion::content;
  options.gap = 6;
  ScreenRef self(this);
  // The switch closes the distribution form under the panel: what was typed there goes only when
  // the user agrees, else the switch turns back.
  options.onChanged = [self](ActiveDataViewMode mode) {
    if (!self) return;
    // The first callback runs when the user lets the form go and sets the drawer's mode; the
    // second runs on refusal and turns the switch back to the mode the drawer still holds.
    leaveFormsThen(
        self,
        [self, mode] {
          if (self)
            self->providers().notifier(keyManagementDrawerProvider(self->tenantId())).setActiveDataViewMode(mode);
        },
        [self] {
          if (!self || !self->mode_) return;
          const auto drawer = self->providers().read(keyManagementDrawerProvider(self->tenantId()));
          if (const KeyManagementDrawerState* state = drawer.valueOrNull())
            self->mode_->setValue(static_cast<int>(state->activeDataViewMode));
        });
  };
  mode_ = new ActiveDataViewModeSwitch(options, modeHolder_);
  mode_->setObjectName(QStringLiteral("keyConfigurationMode"));
  mode_->switchButton()->setFocusPolicy(Qt::StrongFocus);
  // Inserted at index 0, ahead of the stretch, so the switch sits at the left of its row.
  static_cast<QHBoxLayout*>(modeHolder_->layout())->insertWidget(0, mode_);
}

void KeyConfigurationSettingsScreen::refresh() {
  // Both values are watched, so a change in either one runs refresh again.
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  const bool languageChanged = texts_ != &l10n;
  const auto value = binding_.watch(keyManagementDrawerProvider(tenantId_));

  // The tile (and its part) that had the focus gets it back after the list is built again.
  std::optional<int64_t> focusedKey;
  QString focusedPart;
  // Focus is remembered as the tile's key id plus the focused child's object name, e.g.
  // "keyTileEdit", or an empty name when the tile itself had focus.
  if (QWidget* focused = QApplication::focusWidget(); focused && list_->isAncestorOf(focused)) {
    QWidget* w = focused;
    while (w && !qobject_cast<KeyConfigurationTile*>(w)) w = w->parentWidget();
    if (auto* tile = qobject_cast<KeyConfigurationTile*>(w)) {
      focusedKey = tile->key().schluesselId;
      focusedPart = focused == tile ? QString() : focused->objectName();
    }
  }
  // Old widgets are hidden and detached before deleteLater, so they leave the layout at once and
  // tiles() no longer finds them; the layout's stretch is not a widget and stays.
  for (QWidget* old : list_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  // The label was scheduled for deletion with the other children, so the pointer is dropped.
  empty_ = nullptr;

  // A load failure shows the failure panel and returns before the counts and list are touched.
  if (value.hasError()) {
    placeholder_->setTexts(
        key_views::loadFailureText(placeholder_, value.error(), l10n, "KeyConfigurationSettingsScreen"),
        l10n.loadRetry());
    body_->setCurrentWidget(placeholder_);
    return;
  }
  const KeyManagementDrawerState* state = value.valueOrNull();
  if (!state) {
    body_->setCurrentWidget(loading_);
    return;
  }
  // On a language change the header texts are set again and the mode switch is deleted so it is
  // rebuilt with new labels.
  if (languageChanged) {
    retranslate(l10n);
    delete mode_;
    mode_ = nullptr;
  }
  rebuildModeSwitch(l10n, static_cast<int>(state->activeDataViewMode));

  // Counts are deleted at once and recreated from all key sets, whatever the filter shows.
  for (QWidget* old : stats_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete old;
  const KeyConfigurationStats stats = KeyConfigurationStats::of(state->keys);
  for (const auto& [label, count] :
       {std::pair{localizedText(l10n, "Gesamt", "Total", "Total", "Totale"), stats.total},
        std::pair{localizedText(l10n, "Aktiv", "Active", "Actif", "Attivo"), stats.active},
        std::pair{localizedText(l10n, "Inaktiv", "Inactive", "Inactif", "Inattivo"), stats.inactive}}) {
    stats_->layout()->addWidget(new KeyConfigurationStatTile(label, count, stats_));
  }

  const QString query = keyConfigurationQuery(search_->text());
  const QList<KeyModel> visible = visibleKeyConfigurations(state->keys, state->activeDataViewMode, query);
  // Key sets without any distribution get value-initialized counts below.
  const std::map<int64_t, KeyDistributionCounts> counts = countsByKeyId(state->distributions);
  // The empty text follows the cause: any query gives "No matches"; otherwise the all-data mode
  // gives "No keys available." and the active-only mode "No active keys available."
  if (visible.isEmpty()) {
    QString text;
    if (!query.isEmpty()) {
      text = localizedText(l10n, "Keine Treffer", "No matches", "Aucun résultat", "Nessun risultato");
    } else if (state->activeDataViewMode == ActiveDataViewMode::allData) {
      text = localizedText(l10n, "Keine Schlüssel vorhanden.", "No keys available.", "Aucune clé disponible.",
                           "Nessuna chiave disponibile.");
    } else {
      text = localizedText(l10n, "Keine aktiven Schlüssel vorhanden.", "No active keys available.",
                           "Aucune clé active disponible.", "Nessuna chiave attiva disponibile.");
    }
    empty_ = new QLabel(text, list_);
    empty_->setObjectName(QStringLiteral("keyConfigurationEmpty"));
    empty_->setTextFormat(Qt::PlainText);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setMargin(24);
    // Inserted ahead of the stretch so it appears at the top of the list.
    listColumn_->insertWidget(0, empty_);
  }
  ScreenRef self(this);
  QWidget* refocus = nullptr;
  int row = 0;
  for (const KeyModel& key : visible) {
    const auto it = counts.find(key.schluesselId);
    const KeyDistributionCounts count = it == counts.end() ? KeyDistributionCounts{} : it->second;
    KeyConfigurationTile::Actions actions;
    // Toggle and delete use the open count of this build; edit reads the count again when it runs.
    actions.toggle = [self, key, open = count.open] {
      auto task = toggleFromTile(self, key, open);
      (void)task;
    };
    actions.edit = [self, key] {
      auto task = editFromTile(self, key);
      (void)task;
    };
    actions.remove = [self, key, open = count.open] {
      auto task = removeFromTile(self, key, open);
      (void)task;
    };
    auto* tile = new KeyConfigurationTile(key, count.open, count.total, l10n, std::move(actions), list_);
    // Increasing rows keep the sorted order ahead of the stretch; no tile is made while the empty
    // label is shown.
    listColumn_->insertWidget(row++, tile);
    if (focusedKey && *focusedKey == key.schluesselId) {
      // Focus goes back to the child with the remembered object name; if it is missing or
      // disabled, the tile takes it.
      refocus = focusedPart.isEmpty() ? tile : tile->findChild<QWidget*>(focusedPart);
      if (!refocus || !refocus->isEnabled()) refocus = tile;
    }
  }
  // Shows the content page; focus is given back only after the page is visible.
  body_->setCurrentWidget(body_->widget(1));
  if (refocus) refocus->setFocus(Qt::OtherFocusReason);
}

}  // namespace velmora
