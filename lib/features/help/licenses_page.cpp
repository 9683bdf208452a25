/*
 * The constructor builds the page from top to bottom: an optional title bar, a header with the
 * back button and title, then logo, name, version line and notice, and finally the library list
 * beside the licence text. Each list item carries its licence text under Qt::UserRole, and the
 * selection handler copies that text into the read-only view. Localised texts and the version line
 * are set in refresh, which the consumer binding drives when a container is given; without one,
 * refresh runs once and uses German defaults. goBack pops the nearest router.
 */
#include "features/help/licenses_page.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/extensions/context_extensions.h"
#include "core/providers/app_info_provider.h"
#include "core/providers/app_localizations_provider.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/utils/localized_text.h"
#include "features/help/license_registry.h"
#include "platform/router/router.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

// This is fixed German text that refresh never touches, so it stays the same in every language.
QString LicensesPage::legalNotice() {
  return QStringLiteral("© Velmora Duza. Alle Rechte vorbehalten.");
}

LicensesPage::LicensesPage(platform::ProviderContainer* container, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("licensesPage"));
  const AppTheme& theme = currentTheme();
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  // The page covers the shell, so it brings the window's title bar along.
  if (container && ContextExtensions::isDesktopLayout()) {
    titleBar_ = new DesktopTitleBar(container, false, this);
    page->addWidget(titleBar_);
  }

  auto* header = new QHBoxLayout();
  header->setContentsMargins(8, 8, 16, 0);
  header->setSpacing(8);
  back_ = new QToolButton(this);
  back_->setObjectName(QStringLiteral("licensesBack"));
  back_->setProperty(ButtonVariant::kProperty, QString::fromLatin1(ButtonVariant::kIcon));
  back_->setIcon(AppIcons::icon(0xE092));
  back_->setIconSize(QSize(24, 24));
  connect(back_, &QToolButton::clicked, this, &LicensesPage::goBack);
  header->addWidget(back_);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("licensesTitle"));
  VelmoraTextStylesX::applyTo(title_, theme.textTheme.titleLarge);
  header->addWidget(title_, 1);
  page->addLayout(header);
  // Each key gets its own shortcut, and Qt::WindowShortcut lets it fire wherever focus sits inside
  // the page's window, for example in the list.
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left),
                                  QKeySequence(Qt::Key_Backspace)}) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &LicensesPage::goBack);
  }

  auto* column = new QVBoxLayout();
  column->setContentsMargins(16, 0, 16, 16);
  column->setSpacing(4);
  page->addLayout(column, 1);

  auto* logo = new QLabel(this);
  logo->setObjectName(QStringLiteral("licensesLogo"));
  const QPixmap pixmap(QStringLiteral(":/velmora/assets/icons/vp_logo_tran.png"));
  // If the resource is missing, the label has no pixmap but keeps its height of 88: 64 for the
  // logo plus 12 above and 12 below.
  if (!pixmap.isNull()) logo->setPixmap(pixmap.scaledToHeight(64, Qt::SmoothTransformation));
  logo->setFixedHeight(64 + 24);
  logo->setContentsMargins(0, 12, 0, 12);
  logo->setAlignment(Qt::AlignCenter);
  column->addWidget(logo);

  auto* name = new QLabel(QStringLiteral("Velmora"), this);
  name->setObjectName(QStringLiteral("licensesAppName"));
  name->setAlignment(Qt::AlignCenter);
  VelmoraTextStylesX::applyTo(name, theme.textTheme.headlineSmall);
  column->addWidget(name);

  version_ = new QLabel(this);
  version_->setAlignment(Qt::AlignCenter);
  VelmoraTextStylesX::applyTo(version_, theme.textTheme.bodyMedium);
  // The line stays hidden until setVersionLabel receives a non-empty text.
  version_->hide();
  column->addWidget(version_);

  auto* notice = new QLabel(legalNotice(), this);
  notice->setAlignment(Qt::AlignCenter);
  VelmoraTextStylesX::applyTo(notice,
                              theme.textTheme.bodySmall.withColor(theme.colorScheme.onSurfaceVariant));
  column->addWidget(notice);
  column->addSpacing(12);

  auto* body = new QHBoxLayout();
  list_ = new QListWidget(this);
  list_->setMaximumWidth(280);
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  setThemedStyleSheet(text_, textAreaStyleSheet);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setStyleHint(QFont::Monospace);
  mono.setPixelSize(12);
  text_->setFont(mono);
  body->addWidget(list_);
  body->addWidget(text_, 1);
  column->addLayout(body, 1);

  const QList<LicenseEntry> entries = LicenseRegistry::entries();
  for (const LicenseEntry& e : entries) {
    auto* item = new QListWidgetItem(e.name, list_);
    item->setToolTip(e.source);
    // The item stores its licence text under Qt::UserRole for the selection handler, and its
    // tooltip shows where that text came from.
    item->setData(Qt::UserRole, e.text);
  }
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
    // current is null when the list loses its current item, for example when it is cleared; the
    // view then empties.
    text_->setPlainText(current ? current->data(Qt::UserRole).toString() : QString());
  });
  // This row is selected after the connect, so the handler runs and shows the first licence at
  // once; an empty list leaves the text blank.
  if (list_->count() > 0) list_->setCurrentRow(0);

  if (container) {
    binding_ = std::make_unique<platform::ConsumerBinding>(
        this, [this] { refresh(); }, container);
    binding_->rebuild();
  } else {
    refresh();
  }
}

LicensesPage::~LicensesPage() = default;

void LicensesPage::refresh() {
  // With no binding nothing can be watched, so the German texts are used and the version line
  // stays hidden.
  if (!binding_) {
    title_->setText(QStringLiteral("Lizenzen"));
    back_->setToolTip(QStringLiteral("Zurück"));
    return;
  }
  const AppLocalizations* l10n = binding_->watch(appLocalizationsProvider);
  // localizedText chooses among the German, English, French and Italian variants according to the
  // watched localisation.
  title_->setText(localizedText(*l10n, QStringLiteral("Lizenzen"), QStringLiteral("Licenses"),
                                QStringLiteral("Licences"), QStringLiteral("Licenze")));
  back_->setToolTip(localizedText(*l10n, QStringLiteral("Zurück"), QStringLiteral("Back"),
                                  QStringLiteral("Retour"), QStringLiteral("Indietro")));
  // While the label loads or when it cannot be read, the line stays out.
  const auto version = binding_->watch(appVersionLabelProvider);
  if (version.hasValue() && !version.hasError()) {
    setVersionLabel(*version.valueOrNull());
  } else {
    setVersionLabel(std::nullopt);
  }
}

void LicensesPage::goBack() {
  // Outside a router nothing happens; otherwise the pop returns to the page this one was opened
  // over.
  if (platform::Router* router = platform::Router::of(this)) router->pop();
}

void LicensesPage::setVersionLabel(std::optional<QString> version) {
  // An empty string hides the line just as nullopt does; the text is set in either case, so a
  // hidden line holds no stale version.
  version_->setVisible(version.has_value() && !version->isEmpty());
  version_->setText(version.value_or(QString()));
}

}  // namespace velmora
