/*
 * Builds a settings panel with a header row (back button, title, close button) over a stacked area
 * whose first page is an intro box and one outlined button per entry of the static tab table. A
 * tab button builds that entry's screen, stacks it, and fades it in. The back and close buttons go
 * through leaveFormsThen, and their callbacks act only if the panel still exists. Texts and icons
 * are set in retranslate, which refresh calls only when the localization object changes or when
 * texts_ has been cleared by a tab switch or theme change.
 */
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/localized_text.h"
#include "modules/key_management/presentation/settings/export_template_screen.h"
#include "modules/key_management/presentation/settings/key_configuration_settings_screen.h"
#include "modules/key_management/presentation/settings/key_settings_texts.h"
#include "modules/key_management/presentation/settings/txt_options_settings_screen.h"
#include "shared/components/app_buttons.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/unsaved_changes_guard.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

constexpr std::uint32_t kBackIcon = 0xE092;
constexpr std::uint32_t kPanelCloseIcon = 0xE16A;

struct SettingsTabConfig {
  QString (*title)(const AppLocalizations&);
  std::uint32_t icon;
  std::function<QWidget*(platform::ProviderContainer&, int64_t, QWidget*)> build;
};

// The table's order defines the tab index used by openTab, openTab_, tabButtons_ and the object
// names settingsTab0 and up. Each build function gets the panel's content_ as parent, and only the
// first and fourth use the tenant. The static local is built once, on the first call.
const std::vector<SettingsTabConfig>& settingsTabs() {
  static const std::vector<SettingsTabConfig> tabs = {
      {&KeySettingsTexts::configurationTitle, 0xE683,
       [](platform::ProviderContainer& p, int64_t tenant, QWidget* parent) -> QWidget* {
         return new KeyConfigurationSettingsScreen(p, tenant, parent);
       }},
      {&KeySettingsTexts::keyCategoriesTitle, 0xEF37,
       [](platform::ProviderContainer& p, int64_t, QWidget* parent) -> QWidget* {
         return new TxtOptionsSettingsScreen(p, TxtOptionsScreenConfig::keyCategories(), parent);
       }},
      {&KeySettingsTexts::usageTypesTitle, 0xE364,
       [](platform::ProviderContainer& p, int64_t, QWidget* parent) -> QWidget* {
         return new TxtOptionsSettingsScreen(p, TxtOptionsScreenConfig::usageTypes(), parent);
       }},
      {&KeySettingsTexts::exportTemplateTitle, 0xEFAE,
       [](platform::ProviderContainer& p, int64_t tenant, QWidget* parent) -> QWidget* {
         return new ExportTemplateScreen(p, tenant, parent);
       }},
  };
  return tabs;
}

}  // namespace

KeyManagementSettingsPanel::KeyManagementSettingsPanel(platform::ProviderContainer& providers,
                                                       int64_t tenantId, std::function<void()> onClose,
                                                       QWidget* parent)
    : QWidget(parent),
      providers_(providers),
      tenantId_(tenantId),
      onClose_(std::move(onClose)),
      binding_(
          this, [this] { refresh(); }, &providers) {
  setObjectName(QStringLiteral("keyManagementSettingsPanel"));
  // Dialogs opened from the screens find the container through their context.
  platform::setProviderContainer(this, &providers);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(8, 8, 8, 8);
  headerRow->setSpacing(0);
  back_ = createIconButton(kBackIcon, QString(), header, 20);
  back_->setObjectName(QStringLiteral("settingsBack"));
  back_->setFocusPolicy(Qt::StrongFocus);
  back_->hide();
  // Back to the list and the close button drop the open screen: an entered template asks first.
  connect(back_, &QToolButton::clicked, this, [this] {
    // The guard lets the callback do nothing if the panel is destroyed before leaveFormsThen runs
    // it.
    const QPointer<KeyManagementSettingsPanel> self(this);
    leaveFormsThen(
        this,
        [self] {
          if (self) self->showTabList();
        },
        {}, LeavingForms::inside);
  });
  headerRow->addWidget(back_);
  headerRow->addSpacing(8);
  title_ = new QLabel(header);
  title_->setObjectName(QStringLiteral("settingsTitle"));
  title_->setTextFormat(Qt::PlainText);
  headerRow->addWidget(title_, 1);
  close_ = createIconButton(kPanelCloseIcon, QString(), header, 20);
  close_->setObjectName(QStringLiteral("settingsClose"));
  close_->setFocusPolicy(Qt::StrongFocus);
  connect(close_, &QToolButton::clicked, this, [this] {
    const QPointer<KeyManagementSettingsPanel> self(this);
    leaveFormsThen(
        this,
        [self] {
          if (self && self->onClose_) self->onClose_();
        },
        {}, LeavingForms::inside);
  });
  headerRow->addWidget(close_);
  column->addWidget(header);
  column->addWidget(appDialogDivider(this));

  content_ = new QStackedWidget(this);
  list_ = new QWidget(content_);
  list_->setObjectName(QStringLiteral("settingsTabList"));
  auto* listColumn = new QVBoxLayout(list_);
  listColumn->setContentsMargins(16, 16, 16, 16);
  listColumn->setSpacing(0);
  auto* box = new QFrame(list_);
  box->setObjectName(QStringLiteral("settingsIntroBox"));
  setThemedStyleSheet(box, [](const AppTheme& theme) {
    return QStringLiteral("QFrame#settingsIntroBox { background: %1; border-radius: 12px; }")
        .arg(theme.colorScheme.surfaceContainerHigh.name());
  });
  auto* boxColumn = new QVBoxLayout(box);
  boxColumn->setContentsMargins(12, 12, 12, 12);
  boxColumn->setSpacing(8);
  listHeadline_ = new QLabel(box);
  listHeadline_->setTextFormat(Qt::PlainText);
  listHeadline_->setWordWrap(true);
  boxColumn->addWidget(listHeadline_);
  listIntro_ = new QLabel(box);
  listIntro_->setTextFormat(Qt::PlainText);
  listIntro_->setWordWrap(true);
  boxColumn->addWidget(listIntro_);
  listColumn->addWidget(box);
  listColumn->addSpacing(16);
  // Buttons are appended in table order, so tabButtons_[i] always matches settingsTabs()[i], which
  // retranslate and keyPressEvent rely on. i is captured by value so each button opens its own
  // tab. The empty text is filled in retranslate.
  for (int i = 0; i < static_cast<int>(settingsTabs().size()); ++i) {
    if (i > 0) listColumn->addSpacing(8);
    QPushButton* button = createOutlinedButton(QString(), list_, UIRegion::content, settingsTabs()[i].icon);
    button->setObjectName(QStringLiteral("settingsTab%1").arg(i));
    button->setIconSize(QSize(18, 18));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, [this, i] { openTab(i); });
    tabButtons_.append(button);
    listColumn->addWidget(button);
  }
  listColumn->addStretch(1);
  content_->addWidget(list_);
  column->addWidget(content_, 1);

  // Clearing texts_ forces retranslate even though the localization object is unchanged, so icons
  // are recoloured and text styles reapplied with the new theme.
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] {
    texts_ = nullptr;
    binding_.rebuild();
  });
  // The first rebuild runs refresh, which fills every text and icon, since texts_ starts null.
  binding_.rebuild();
}

void KeyManagementSettingsPanel::refresh() {
  // Watching the provider makes a language change rerun refresh. Comparing the pointer skips the
  // work when the same localization object comes back.
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  if (texts_ != &l10n) retranslate(l10n);
}

void KeyManagementSettingsPanel::retranslate(const AppLocalizations& l10n) {
  texts_ = &l10n;
  const AppTheme& theme = currentTheme();
  VelmoraTextStylesX::apply(title_, UITextRole::title, UIRegion::content);
  // With a tab open the title is that tab's title, otherwise the generic settings title.
  title_->setText(openTab_ ? settingsTabs()[*openTab_].title(l10n)
                           : localizedText(l10n, "Einstellungen", "Settings", "Paramètres", "Impostazioni"));
  back_->setToolTip(localizedText(l10n, "Zurück", "Back", "Retour", "Indietro"));
  back_->setAccessibleName(back_->toolTip());
  back_->setIcon(AppIcons::icon(kBackIcon, theme.colorScheme.onSurface));
  close_->setToolTip(localizedText(l10n, "Schließen", "Close", "Fermer", "Chiudi"));
  close_->setAccessibleName(close_->toolTip());
  close_->setIcon(AppIcons::icon(kPanelCloseIcon, theme.colorScheme.onSurface));
  VelmoraTextStylesX::apply(listHeadline_, UITextRole::headline, UIRegion::content);
  listHeadline_->setText(
      localizedText(l10n, "Schlüsselverwaltung", "Key management", "Gestion des clés", "Gestione chiavi"));
  VelmoraTextStylesX::apply(listIntro_, UITextRole::body, UIRegion::content);
  listIntro_->setText(localizedText(
      l10n, "Folgende Einstellungen sind verfügbar:", "The following settings are available:",
      "Les paramètres suivants sont disponibles :", "Sono disponibili le seguenti impostazioni:"));
  for (qsizetype i = 0; i < tabButtons_.size(); ++i) {
    tabButtons_[i]->setText(settingsTabs()[i].title(l10n));
    tabButtons_[i]->setIcon(AppIcons::icon(settingsTabs()[i].icon, theme.colorScheme.primary));
  }
}

// Out-of-range indices are ignored: with four entries, openTab(4) changes nothing. A previous
// screen is taken off the stack and deleted once control returns to the event loop.
void KeyManagementSettingsPanel::openTab(int index) {
  if (index < 0 || index >= static_cast<int>(settingsTabs().size())) return;
  if (screen_) {
    content_->removeWidget(screen_);
    screen_->deleteLater();
  }
  openTab_ = index;
  screen_ = settingsTabs()[index].build(providers_, tenantId_, content_);
  content_->addWidget(screen_);
  content_->setCurrentWidget(screen_);
  back_->show();
  // Cleared so refresh retranslates and the title switches to the new tab's title.
  texts_ = nullptr;
  refresh();
  fadeIn(screen_);
  // Focus goes to the screen, then to the next widget in the focus chain, but only if it lies
  // inside the screen. With no focusable child, the next widget would be outside, so focus stays
  // on the screen.
  screen_->setFocus(Qt::OtherFocusReason);
  if (QWidget* first = screen_->nextInFocusChain(); first && screen_->isAncestorOf(first))
    first->setFocus(Qt::TabFocusReason);
}

void KeyManagementSettingsPanel::showTabList() {
  // The open index is remembered so focus can return to the button that opened the screen. The
  // screen is hidden at once, while its deletion waits for the event loop. screen_ is nulled so
  // currentScreen reports null on the list.
  const std::optional<int> was = openTab_;
  openTab_.reset();
  if (screen_) {
    content_->removeWidget(screen_);
    screen_->hide();
    screen_->deleteLater();
    screen_ = nullptr;
  }
  content_->setCurrentWidget(list_);
  back_->hide();
  texts_ = nullptr;
  refresh();
  fadeIn(list_);
  if (was && *was < tabButtons_.size()) tabButtons_[*was]->setFocus(Qt::OtherFocusReason);
}

// fade_ is a QPointer and the animation deletes itself when stopped, so after a fade ends fade_ is
// null and this returns false.
bool KeyManagementSettingsPanel::isSwitching() const {
  return fade_ && fade_->state() == QAbstractAnimation::Running;
}

// Stopping the running fade deletes it, and its stateChanged handler removes the opacity effect
// from the content it was fading. The new effect and animation are children of the content, so
// they go with it. The content fades from 0 to 1 over 200 ms with an out-cubic curve.
void KeyManagementSettingsPanel::fadeIn(QWidget* content) {
  if (fade_) fade_->stop();
  auto* effect = new QGraphicsOpacityEffect(content);
  effect->setOpacity(0.0);
  content->setGraphicsEffect(effect);
  auto* animation = new QPropertyAnimation(effect, "opacity", content);
  animation->setDuration(200);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  QPointer<QWidget> target(content);
  // finished covers a fade that runs to its end. The stateChanged handler also covers stop()
  // partway, so the content never stays partly transparent.
  connect(animation, &QPropertyAnimation::finished, content, [target] {
    if (target) target->setGraphicsEffect(nullptr);
  });
  connect(animation, &QPropertyAnimation::stateChanged, content,
          [target](QAbstractAnimation::State now, QAbstractAnimation::State) {
            if (now == QAbstractAnimation::Stopped && target) target->setGraphicsEffect(nullptr);
          });
  fade_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Escape clicks the back or close button rather than acting directly, so the same leave question
// runs.
void KeyManagementSettingsPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // The same ways as the back and close buttons, with their question.
    if (openTab_) {
      back_->click();
    } else {
      close_->click();
    }
    event->accept();
    return;
  }
  // Arrow keys are handled only on the list, and only while a tab button has focus; otherwise they
  // reach the base class.
  if (!openTab_ && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    const qsizetype at = tabButtons_.indexOf(qobject_cast<QPushButton*>(focusWidget()));
    if (at >= 0) {
      // The index is clamped to the buttons: Up on button 0 stays on 0, and Down on the last
      // button stays on it.
      const qsizetype next =
          std::clamp<qsizetype>(at + (event->key() == Qt::Key_Down ? 1 : -1), 0, tabButtons_.size() - 1);
      tabButtons_[next]->setFocus(Qt::TabFocusReason);
      event->accept();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

}  // namespace velmora
