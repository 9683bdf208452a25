/*
 * Builds the account menu: a header with the user's name and a logout button, then a tenant part
 * rebuilt from the tenants provider. That part holds a spinner, an error with retry, an empty
 * note, or the active tenant, the other tenants and a language picker. The binding calls refresh()
 * on any watched change; refresh updates the header and always rebuilds the tenant part from
 * scratch. PressHold filters mouse events on the header and on each tenant row to tell a tap from
 * press-and-hold, using timers from the injected clock. Logout and tenant switching first ask
 * forms holding typed data, and fetch the provider container again through a ScopeHandle, stopping
 * when it yields none.
 */
#include "features/account/presentation/widgets/account_tenant_menu.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/auth/providers/auth_provider.h"
#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/utils/string_super_utils.h"
#include "core/widgets/circular_progress_indicator.h"
#include "features/account/provider/account_provider.h"
#include "platform/state/scope_handle.h"
#include "platform/time/clock.h"
#include "shared/components/app_buttons.h"
#include "shared/components/flow_layout.h"
#include "shared/dialogs/unsaved_changes_guard.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {
namespace {

// Tap and press-and-hold on a widget: `onHold` after `holdMs` of an unbroken press; releasing,
// leaving or cancelling earlier stops the timer. A release after the hold is no tap.
class PressHold : public QObject {
 public:
  PressHold(QWidget* target, platform::Clock* clock, int holdMs, std::function<void()> onTap,
            std::function<void()> onHold)
      : QObject(target),
        target_(target),
        holdMs_(holdMs),
        onTap_(std::move(onTap)),
        onHold_(std::move(onHold)) {
    // The hold timer is single-shot, so one press gives at most one onHold. held_ records that the
    // hold fired, so the release that follows is no tap.
    timer_ = clock->createTimer();
    timer_->setSingleShot(true);
    timer_->setCallback([this] {
      held_ = true;
      if (onHold_) onHold_();
    });
    // Parented to the target and installed as its event filter, the PressHold is deleted with the
    // widget, so callers create it with new and keep no pointer.
    target->installEventFilter(this);
  }
  ~PressHold() override { timer_->stop(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != target_) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        // Only the left button starts a press. held_ is reset here, so a hold from an earlier
        // press cannot block this tap.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
          held_ = false;
          pressed_ = true;
          timer_->start(holdMs_);
        }
        break;
      case QEvent::MouseButtonRelease:
        if (pressed_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
          pressed_ = false;
          timer_->stop();
          // A tap needs the release inside the widget's rectangle. Example: on a 200 by 40 row, a
          // release at (210, 20) lies outside and fires nothing.
          const bool inside =
              target_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
          if (!held_ && inside && onTap_) onTap_();
        }
        break;
      // Leaving, hiding or a double click clears pressed_ and stops the timer, so neither the
      // following release nor the hold fires.
      case QEvent::Leave:
      case QEvent::Hide:
      case QEvent::MouseButtonDblClick:
        pressed_ = false;
        timer_->stop();
        break;
      default:
        break;
    }
    // The filter never consumes an event, so the widget's own buttons and hover styling still see
    // every press and release.
    return false;
  }

 private:
  QWidget* target_;
  int holdMs_;
  std::function<void()> onTap_;
  std::function<void()> onHold_;
  std::unique_ptr<platform::ClockTimer> timer_;
  bool pressed_ = false;
  bool held_ = false;
};

// A radius of half the 32-pixel size turns the square label into a circle behind the initials.
QLabel* makeAvatar(const QString& name, QWidget* parent) {
  auto* avatar = new QLabel(StringSuperUtils::initials(name), parent);
  avatar->setObjectName(QStringLiteral("tenantAvatar"));
  avatar->setFixedSize(32, 32);
  avatar->setAlignment(Qt::AlignCenter);
  const ColorScheme& scheme = currentTheme().colorScheme;
  avatar->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:16px;font-size:12px;")
                            .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name()));
  return avatar;
}

// Makes a divider of the given height: a transparent frame with a 1-pixel outline-coloured line
// centred between two stretches. At height 16, the remaining 15 pixels are split above and below
// the line; at height 1 only the line is left.
QFrame* makeDivider(int height, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(height);
  line->setFrameShape(QFrame::NoFrame);
  line->setStyleSheet(QStringLiteral("background:transparent;"));
  auto* inner = new QFrame(line);
  inner->setFixedHeight(1);
  inner->setStyleSheet(
      QStringLiteral("background:%1;").arg(currentTheme().colorScheme.outlineVariant.name()));
  auto* layout = new QVBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch();
  layout->addWidget(inner);
  layout->addStretch();
  return line;
}

// An empty language stands for following the system language; the four strings are the chip
// captions in German, English, French and Italian.
struct LanguageChoice {
  std::optional<QLocale::Language> language;
  QString de, en, fr, it;
};

const std::vector<LanguageChoice>& languageChoices() {
  // Built once on first use and shared by every picker; the order here is the order of the chips.
  static const std::vector<LanguageChoice> choices = {
      {std::nullopt, QStringLiteral("Systemsprache"), QStringLiteral("System default"),
       QStringLiteral("Langue du système"), QStringLiteral("Lingua di sistema")},
      {QLocale::German, QStringLiteral("Deutsch"), QStringLiteral("German"), QStringLiteral("Allemand"),
       QStringLiteral("Tedesco")},
      {QLocale::English, QStringLiteral("Englisch"), QStringLiteral("English"), QStringLiteral("Anglais"),
       QStringLiteral("Inglese")},
      {QLocale::French, QStringLiteral("Französisch"), QStringLiteral("French"), QStringLiteral("Français"),
       QStringLiteral("Francese")},
      {QLocale::Italian, QStringLiteral("Italienisch"), QStringLiteral("Italian"), QStringLiteral("Italien"),
       QStringLiteral("Italiano")},
  };
  return choices;
}

}  // namespace

AccountTenantMenu::AccountTenantMenu(platform::ProviderContainer* container, std::function<void()> close,
                                     platform::Clock* clock, QWidget* parent)
    : QWidget(parent),
      container_(container),
      close_(std::move(close)),
      clock_(clock ? clock : &platform::Clock::system()),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("accountTenantMenu"));
  if (container) platform::setProviderContainer(this, container);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 8, 0, 8);
  column_->setSpacing(0);
  // The menu's minimum size follows its layout, so a tenant part rebuilt taller than before is not
  // squeezed by the popup or sheet around it.
  column_->setSizeConstraint(QLayout::SetMinimumSize);

  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("accountMenuHeader"));
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(14, 8, 14, 8);
  userName_ = new QLabel(header_);
  userName_->setObjectName(QStringLiteral("accountMenuUserName"));
  userName_->setTextFormat(Qt::PlainText);
  QFont bold = userName_->font();
  bold.setWeight(QFont::DemiBold);
  userName_->setFont(bold);
  // The ignored horizontal policy lets the label shrink below its text width; refresh elides the
  // text to fit instead.
  userName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(userName_, 1);
  logout_ = createTextButton(QString(), header_, UIRegion::contextMenu, 0xE3B3);
  logout_->setObjectName(QStringLiteral("accountMenuLogout"));
  row->addWidget(logout_);
  column_->addWidget(header_);
  column_->addSpacing(6);
  connect(logout_, &QPushButton::clicked, this, [this] { logout(); });
  // Holding the header shows the user id as an info message. There is no tap action, and a hold
  // does nothing while no session user is known.
  new PressHold(header_, clock_, kHeaderLongPressMs, nullptr, [this] {
    if (userId_)
      binding_.notifier(appMessageBusProvider).info(QStringLiteral("UserId: ") + QString::number(*userId_));
  });

  // Runs the first build, so the header and tenant part exist before any provider changes.
  binding_.rebuild();
}

AccountTenantMenu::~AccountTenantMenu() {
  *alive_ = false;
}

void AccountTenantMenu::refresh() {
  const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
  const auto session = binding_.watch(sessionManagerProvider);
  // A session in error is treated like no session: no user id, the localized generic user name,
  // and the logout button disabled.
  const SessionModel* value = session.hasError() ? nullptr : session.valueOrNull();
  userId_ = value ? std::optional<int64_t>(value->userId) : std::nullopt;
  const QString name = value ? value->userName
                             : localizedText(*l10n, QStringLiteral("Benutzer"), QStringLiteral("User"),
                                             QStringLiteral("Utilisateur"), QStringLiteral("Utente"));
  // Elides to the label's current width but never below 80 pixels, so a label not yet laid out
  // still shows some text; the full name stays in the tooltip.
  userName_->setText(userName_->fontMetrics().elidedText(shownServerText(name), Qt::ElideRight,
                                                         qMax(80, userName_->width())));
  userName_->setToolTip(serverToolTip(name));
  logout_->setText(localizedText(*l10n, QStringLiteral("Abmelden"), QStringLiteral("Log out"),
                                 QStringLiteral("Se déconnecter"), QStringLiteral("Disconnetti")));
  logout_->setEnabled(value != nullptr);
  // The tenant part is rebuilt on every refresh, even when only the session or the language
  // changed.
  rebuildTenantPart();
}

void AccountTenantMenu::rebuildTenantPart() {
  const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
  const auto tenants = binding_.watch(tenantsProvider);
  // The session is only read here: refresh(), which calls this method, already watches it, so a
  // session change still rebuilds the part.
  const auto session = binding_.read(sessionManagerProvider);
  const SessionModel* value = session.hasError() ? nullptr : session.valueOrNull();
  auto text = [&](const char* de, const char* en, const char* fr, const char* it) {
    return localizedText(*l10n, QString::fromUtf8(de), QString::fromUtf8(en), QString::fromUtf8(fr),
                         QString::fromUtf8(it));
  };

  // The old part leaves the layout and is hidden at once but deleted later, so a click handler
  // still running in one of its buttons, such as retry, is not deleted under it.
  if (content_) {
    column_->removeWidget(content_);
    content_->hide();
    content_->deleteLater();
  }
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("accountMenuTenants"));
  auto* part = new QVBoxLayout(content_);
  part->setContentsMargins(0, 0, 0, 0);
  part->setSpacing(0);
  column_->addWidget(content_);

  if (tenants.isLoading()) {
    auto* spinner = new CircularProgressIndicator(24, content_);
    spinner->setObjectName(QStringLiteral("accountMenuLoading"));
    part->addSpacing(12);
    part->addWidget(spinner, 0, Qt::AlignHCenter);
    part->addSpacing(12);
    return;
  }
  if (tenants.hasError()) {
    auto* failed = new QLabel(text("Konten konnten nicht geladen werden.", "Could not load accounts.",
                                   "Impossible de charger les comptes.", "Impossibile caricare gli account."),
                              content_);
    failed->setObjectName(QStringLiteral("accountMenuError"));
    failed->setWordWrap(true);
    failed->setContentsMargins(12, 8, 12, 8);
    part->addWidget(failed);
    auto* retry = createTextButton(text("Erneut versuchen", "Retry", "Réessayer", "Riprova"), content_);
    retry->setObjectName(QStringLiteral("accountMenuRetry"));
    // Invalidating the tenants provider makes it load again; the watch above rebuilds this part as
    // its state changes.
    connect(retry, &QPushButton::clicked, this, [this] { binding_.invalidate(tenantsProvider); });
    part->addWidget(retry, 0, Qt::AlignLeft);
    return;
  }
  // The list is copied, so the rows below do not depend on the provider's value staying alive.
  const std::vector<TenantModel> list =
      tenants.valueOrNull() ? *tenants.valueOrNull() : std::vector<TenantModel>{};
  if (list.empty()) {
    auto* empty = new QLabel(
        text("Keine Konten gefunden", "No accounts found", "Aucun compte trouvé", "Nessun account trovato"),
        content_);
    empty->setObjectName(QStringLiteral("accountMenuEmpty"));
    empty->setContentsMargins(12, 12, 12, 12);
    part->addWidget(empty);
    return;
  }

  // The active tenant goes first. With no session, or an active id missing from the list, the
  // first tenant stands in as active. Example: ids [3, 8, 5] with active 5 show 5 first, then 3
  // and 8 as selectable rows.
  std::size_t activeIndex = 0;
  if (value) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].id == value->activeTenantId) {
        activeIndex = i;
        break;
      }
    }
  }
  part->addWidget(buildTenantRow(list[activeIndex].id, list[activeIndex].name, false, content_));
  // The divider and the selectable rows appear only when there is more than one tenant.
  if (list.size() > 1) {
    part->addSpacing(8);
    auto* divider = makeDivider(1, content_);
    divider->setObjectName(QStringLiteral("accountMenuTenantDivider"));
    part->addWidget(divider);
    part->addSpacing(8);
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i == activeIndex) continue;
      part->addWidget(buildTenantRow(list[i].id, list[i].name, true, content_));
    }
  }
  // The language picker only shows once the tenants have loaded as a non-empty list; the loading,
  // error and empty states return before it.
  part->addWidget(makeDivider(16, content_));
  part->addWidget(buildLanguagePicker(content_));
}

QWidget* AccountTenantMenu::buildTenantRow(int64_t id, const QString& name, bool selectable,
                                           QWidget* parent) {
  // Read, not watched: the row is rebuilt with the whole part, whose builder already watches the
  // localisations.
  const AppLocalizations* l10n = binding_.read(appLocalizationsProvider);
  auto* row = new QFrame(parent);
  // The object name decides which style-sheet rule applies, including hover, and tells the active
  // row from selectable ones. The id is kept as a dynamic property on the row.
  row->setObjectName(selectable ? QStringLiteral("tenantRow") : QStringLiteral("activeTenantRow"));
  row->setProperty("tenantId", QVariant::fromValue<qlonglong>(id));
  row->setCursor(Qt::PointingHandCursor);
  row->setStyleSheet(QStringLiteral("#%1{border-radius:10px;} #%1:hover{background:%2;}")
                         .arg(row->objectName(), currentTheme().colorScheme.surfaceContainerHighest.name()));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(0);
  layout->addWidget(makeAvatar(name, row));
  layout->addSpacing(10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* label = new QLabel(row);
  label->setObjectName(QStringLiteral("tenantName"));
  label->setTextFormat(Qt::PlainText);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  VelmoraTextStylesX::apply(label, UITextRole::body, UIRegion::contextMenu);
  // The name is elided at a fixed 220 pixels, and the full name stays in the tooltip.
  label->setText(label->fontMetrics().elidedText(shownServerText(name), Qt::ElideRight, 220));
  label->setToolTip(serverToolTip(name));
  texts->addWidget(label);
  if (selectable) {
    texts->addSpacing(2);
    auto* show = createTextButton(
        localizedText(*l10n, QStringLiteral("Konto anzeigen"), QStringLiteral("Show account"),
                      QStringLiteral("Afficher le compte"), QStringLiteral("Mostra account")),
        row);
    show->setObjectName(QStringLiteral("tenantShowButton"));
    show->setProperty(ButtonVariant::kDensityProperty, ButtonVariant::kCompact);
    // "Show account" selects the tenant directly, the same as a tap on the row.
    connect(show, &QPushButton::clicked, this, [this, id] { selectTenant(id); });
    texts->addWidget(show, 0, Qt::AlignLeft);
  }
  layout->addLayout(texts, 1);
  QPointer<AccountTenantMenu> self(this);
  // Tapping a selectable row selects its tenant, while the active row gets no tap action. Holding
  // any row shows its id as an info message. Both callbacks check a QPointer to the menu before
  // using it.
  new PressHold(row, clock_, kTenantHoldMs,
                selectable ? std::function<void()>([self, id] {
                  if (self) self->selectTenant(id);
                })
                           : std::function<void()>(),
                [self, id] {
                  if (self)
                    self->binding_.notifier(appMessageBusProvider)
                        .info(QStringLiteral("PfarreiId: ") + QString::number(id));
                });
  return row;
}

QWidget* AccountTenantMenu::buildLanguagePicker(QWidget* parent) {
  const AppLocalizations* l10n = binding_.read(appLocalizationsProvider);
  // The locale is watched, so picking a chip rebuilds the menu and moves the check mark to the new
  // choice.
  const std::optional<QLocale> picked = binding_.watch(appLocaleProvider);
  const ColorScheme& scheme = currentTheme().colorScheme;
  auto* picker = new QWidget(parent);
  picker->setObjectName(QStringLiteral("languagePicker"));
  auto* column = new QVBoxLayout(picker);
  column->setContentsMargins(12, 0, 12, 8);
  column->setSpacing(0);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(0);
  auto* icon = new QLabel(picker);
  icon->setPixmap(AppIcons::pixmap(0xE366, 16, scheme.onSurface, devicePixelRatioF()));
  heading->addWidget(icon);
  heading->addSpacing(6);
  auto* title = new QLabel(localizedText(*l10n, QStringLiteral("Sprache"), QStringLiteral("Language"),
                                         QStringLiteral("Langue"), QStringLiteral("Lingua")),
                           picker);
  VelmoraTextStylesX::apply(title, UITextRole::body, UIRegion::contextMenu);
  QFont f = title->font();
  f.setWeight(QFont::DemiBold);
  title->setFont(f);
  heading->addWidget(title);
  heading->addStretch();
  column->addLayout(heading);
  column->addSpacing(8);

  auto* chips = new QWidget(picker);
  auto* wrap = new FlowLayout(chips, 8, 8);
  for (const LanguageChoice& choice : languageChoices()) {
    // A chip with a language is selected when the picked locale's language matches; the system
    // chip is selected only while no locale is picked. Example: a picked fr_CH locale selects the
    // French chip.
    const bool selected =
        choice.language ? (picked && picked->language() == *choice.language) : !picked.has_value();
    auto* chip = new QPushButton(localizedText(*l10n, choice.de, choice.en, choice.fr, choice.it), chips);
    chip->setObjectName(QStringLiteral("languageChip"));
    // The property holds the two-letter language code, for example "de" taken from
    // QLocale(German).name(), which is "de_DE".
    chip->setProperty("language", choice.language ? QLocale(*choice.language).name().left(2) : QString());
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    if (selected) {
      chip->setIcon(AppIcons::icon(0xE156, scheme.onPrimaryContainer));
      chip->setIconSize(QSize(14, 14));
    }
    chip->setStyleSheet(
        QStringLiteral(
            "QPushButton{border-radius:14px;padding:4px 12px;border:%1px solid %2;background:%3;color:%4;}")
            .arg(selected ? QStringLiteral("1.5") : QStringLiteral("1"),
                 selected ? scheme.primary.name() : scheme.outlineVariant.name(),
                 selected ? scheme.primaryContainer.name() : scheme.surfaceContainerHighest.name(),
                 selected ? scheme.onPrimaryContainer.name() : scheme.onSurface.name()));
    // The language is copied out of the loop variable, so each lambda keeps its own value; the
    // system chip's empty value clears the locale.
    const std::optional<QLocale::Language> language = choice.language;
    connect(chip, &QPushButton::clicked, this, [this, language] {
      binding_.notifier(appLocaleProvider)
          .setLocale(language ? std::optional<QLocale>(QLocale(*language)) : std::nullopt);
    });
    wrap->addWidget(chip);
    // Once the new chip shows (it is shown after this turn).
    if (selected && focusLanguage_)
      QMetaObject::invokeMethod(
          chip, [chip] { chip->setFocus(Qt::ShortcutFocusReason); }, Qt::QueuedConnection);
  }
  column->addWidget(chips);
  return picker;
}

// Sets the flag for later rebuilds and, when a part already exists, queues focus for its checked
// chip. The focus is queued because the chip may not be shown yet.
void AccountTenantMenu::focusLanguage() {
  focusLanguage_ = true;
  if (!content_) return;
  for (QPushButton* chip : content_->findChildren<QPushButton*>(QStringLiteral("languageChip")))
    if (chip->isChecked())
      QMetaObject::invokeMethod(
          chip, [chip] { chip->setFocus(Qt::ShortcutFocusReason); }, Qt::QueuedConnection);
}

// runLogout reports its own failure through the message bus, so nothing here waits for the
// returned task.
void AccountTenantMenu::logout() {
  (void)runLogout();
}

namespace {

// The window the menu belongs to (the menu itself shows in a popup or a sheet of it).
QWidget* ownerWindow(QWidget* menu) {
  // When the menu's window has a parent, as a popup or sheet does, the parent's window is
  // returned; otherwise the menu's own window is.
  QWidget* window = menu->window();
  return window->parentWidget() ? window->parentWidget()->window() : window;
}

}  // namespace

QCoro::Task<void> AccountTenantMenu::runLogout() {
  // The scope and the copies below are taken before any co_await. After a suspension only they are
  // used, never this, and the container is fetched again through the scope.
  const platform::ScopeHandle scope(container_);
  auto close = close_;
  // A form holding typed data asks first, over the window: the menu goes before the question.
  const QPointer<QWidget> window(ownerWindow(this));
  // The menu closes first only when some form holds changes, so the question is not covered by the
  // popup. Without changes the menu stays open until the logout succeeds.
  if (formsHoldChanges(window, LeavingForms::all) && close) close();
  auto asked = confirmLeavingForms(window, LeavingForms::all);
  const bool leave = co_await std::move(asked);
  platform::ProviderContainer* container = scope.container();
  // A declined question or a lost container ends the logout here without logging out.
  if (!leave || !container) co_return;
  QString failure;
  try {
    co_await container->notifier(authNotifierProvider).logout();
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  } catch (...) {
    failure = QStringLiteral("unknown error");
  }
  // On success the menu closes; on failure it stays as it is and the error shows for six seconds.
  if (failure.isEmpty()) {
    if (close) close();
    co_return;
  }
  // Fetched again because the logout awaited, and the container may be gone by now.
  container = scope.container();
  if (!container) co_return;
  const AppLocalizations* l10n = container->read(appLocalizationsProvider);
  container->notifier(appMessageBusProvider)
      .error(localizedText(*l10n, QStringLiteral("Fehler: "), QStringLiteral("Error: "),
                           QStringLiteral("Erreur : "), QStringLiteral("Errore: ")) +
                 failure,
             std::chrono::seconds(6), std::nullopt, std::nullopt, nullptr, true);
}

void AccountTenantMenu::selectTenant(int64_t tenantId) {
  const auto session = container_->read(sessionManagerProvider);
  // other is true when there is no session value or the id differs. Example: with active 4,
  // picking 4 sets it again directly with no question, while picking 9 asks the forms first.
  const bool other = !session.valueOrNull() || session.valueOrNull()->activeTenantId != tenantId;
  const platform::ScopeHandle scope(container_);
  const QPointer<QWidget> window(ownerWindow(this));
  // The menu closes before any question so the dialog is not covered. scope and window were taken
  // before this call, and only they and the id are used after it.
  if (close_) close_();
  if (!other) {
    if (platform::ProviderContainer* container = scope.container())
      container->notifier(sessionManagerProvider).setActiveTenant(tenantId);
    return;
  }
  // Another parish replaces every page: a form holding typed data asks first.
  leaveFormsThen(
      window,
      [scope, tenantId] {
        if (platform::ProviderContainer* container = scope.container())
          container->notifier(sessionManagerProvider).setActiveTenant(tenantId);
      },
      {}, LeavingForms::all);
}

}  // namespace velmora
