/*
 * Edits a tenant's receipt template: it loads the template from keyReceiptTemplateProvider, fills
 * the form once, checks the colour, saves with upsert and reports the outcome in a bottom snack
 * bar. The binding reruns refresh() on provider changes. Until the first value arrives it shows a
 * busy page or the failure panel; after that the form stays, and later failures appear in a line
 * above it. hasChanges compares the fields with a snapshot from fieldChangesSince, and the logo
 * bytes with savedLogo_, for the unsaved-changes guard. A successful save moves both baselines to
 * what was sent. KeySettingsSnackBar hides each message after its duration unless a newer message
 * has replaced it.
 */
#include "modules/key_management/presentation/settings/export_template_screen.h"

#include "modules/key_management/presentation/key_management_view_support.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/services/system/file_import_service.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/key_management/data/key_management_errors.h"
#include "modules/key_management/presentation/settings/key_settings_field.h"
#include "modules/key_management/presentation/settings/key_settings_texts.h"
#include "modules/key_management/state/key_management_providers.h"
#include "platform/state/scope_handle.h"
#include "shared/components/app_buttons.h"
#include "shared/dialogs/unsaved_changes_guard.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// Icon code for the logo button, passed to createOutlinedButton.
constexpr std::uint32_t kImageIcon = 0xF120;
constexpr auto kSnackDuration = std::chrono::seconds(4);

// Text that is empty after trimming becomes nullopt, so blank fields are saved as absent. For
// example, "  ab " becomes "ab".
std::optional<QString> presentText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// The logo 48 high with rounded corners, as wide as its proportions ask.
QPixmap roundedLogo(const QByteArray& bytes, qreal ratio) {
  QPixmap source;
  // Bytes that do not decode as an image give a null pixmap, and the label then shows nothing.
  if (!source.loadFromData(bytes) || source.isNull()) return {};
  // Fits within 192×48 keeping the proportions. A 400×200 image becomes 96×48, and a 1000×100
  // image becomes 192×19.
  const QSize size = source.size().scaled(QSize(48 * 4, 48), Qt::KeepAspectRatio);
  // The pixel buffer is multiplied by the device ratio so the logo stays sharp on high-density
  // screens, while its logical size stays `size`.
  QPixmap out(size * ratio);
  out.setDevicePixelRatio(ratio);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 4, 4);
  painter.setClipPath(clip);
  painter.drawPixmap(QRect(QPoint(0, 0), size), source);
  return out;
}

}  // namespace

// ---- snack bar ----

KeySettingsSnackBar::KeySettingsSnackBar(QWidget* parent) : QFrame(parent) {
  // The colours come from the current theme through setThemedStyleSheet.
  setObjectName(QStringLiteral("keySettingsSnackBar"));
  setThemedStyleSheet(this, [](const AppTheme& theme) {
    return QStringLiteral(
               "QFrame#keySettingsSnackBar { background: %1; border-radius: 4px; }"
               "QFrame#keySettingsSnackBar QLabel { color: %2; }")
        .arg(theme.colorScheme.inverseSurface.name(), theme.colorScheme.onInverseSurface.name());
  });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("keySettingsSnackText"));
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  row->addWidget(text_);
  // Watches the parent's resizes so the bar keeps its place. A parent is therefore required.
  parent->installEventFilter(this);
  hide();
}

void KeySettingsSnackBar::showMessage(const QString& text, std::chrono::milliseconds duration,
                                      const std::shared_ptr<DelayedCalls>& timers) {
  text_->setText(text);
  VelmoraTextStylesX::apply(text_, UITextRole::body, UIRegion::snackbar,
                            currentTheme().colorScheme.onInverseSurface);
  // Counts the messages. In the example, message 1 is shown and message 2 replaces it 3 s later,
  // both with 4 s. Message 1's timer fires, finds shown_ at 2 and not 1, and leaves message 2
  // visible.
  const int shown = ++shown_;
  place();
  QFrame::show();
  raise();
  QPointer<KeySettingsSnackBar> self(this);
  // The QPointer drops the hide when the bar is already destroyed before its timer fires.
  timers->callAfter(duration, [self, shown] {
    if (self && self->shown_ == shown) self->hide();
  });
}

QString KeySettingsSnackBar::text() const {
  // Empty while hidden, so an old message does not count as shown.
  return isVisible() ? text_->text() : QString();
}

bool KeySettingsSnackBar::eventFilter(QObject* watched, QEvent* event) {
  // Re-places the bar only while it is visible. showMessage places it anew before each show.
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
  return QFrame::eventFilter(watched, event);
}

void KeySettingsSnackBar::place() {
  const QWidget* host = parentWidget();
  // The host width minus 32, capped at 560 and at least 120. A 400 px host gives 368, a 1000 px
  // host gives 560 and a 100 px host gives 120.
  const int width = std::max(120, std::min(host->width() - 32, 560));
  const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
  // Centred horizontally, 16 px above the host's bottom edge.
  setGeometry((host->width() - width) / 2, host->height() - height - 16, width, height);
}

// ---- rules ----

std::optional<QString> receiptColorError(const AppLocalizations& l10n, const QString& text) {
  // Blank text is accepted as no colour. Otherwise only the first '#' is removed, and only the
  // length is checked here. "#1A73E8" becomes "1A73E8", six characters, so there is no error.
  // "1A73E" gives the message.
  if (text.trimmed().isEmpty()) return std::nullopt;
  QString value = text.trimmed();
  if (const qsizetype hash = value.indexOf(QLatin1Char('#')); hash >= 0) value.remove(hash, 1);
  if (value.size() == 6) return std::nullopt;
  return localizedText(l10n, "Ungültiger Hex-Farbcode (6 Zeichen ohne #)",
                       "Invalid hex color code (6 characters, without #)",
                       "Code couleur hexadécimal invalide (6 caractères, sans #)",
                       "Codice colore esadecimale non valido (6 caratteri, senza #)");
}

KeyReceiptTemplateModel defaultReceiptTemplate(int64_t tenantId) {
  // Every section shows except showInfo. The constructor's checkboxes and displayed() both start
  // from these values.
  KeyReceiptTemplateModel receiptTemplate;
  receiptTemplate.pfarreiId = tenantId;
  receiptTemplate.showAddress = true;
  receiptTemplate.showContact = true;
  receiptTemplate.showDepot = true;
  receiptTemplate.showBemerkung = true;
  receiptTemplate.showInfo = false;
  return receiptTemplate;
}

// ---- the screen ----

ExportTemplateScreen::ExportTemplateScreen(platform::ProviderContainer& providers, int64_t tenantId,
                                           QWidget* parent)
    : QWidget(parent),
      providers_(providers),
      tenantId_(tenantId),
      binding_(
          this, [this] { refresh(); }, &providers) {
  setObjectName(QStringLiteral("exportTemplateScreen"));
  // Going back to the settings' list or closing the panel asks before what was entered goes.
  watchUnsavedChanges(
      this, [this] { return hasChanges(); },
      [this]() -> const AppLocalizations& { return *providers_.read(appLocalizationsProvider); });
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  body_ = new QStackedWidget(this);
  outer->addWidget(body_);

  loading_ = makeBusyPage(body_, 28);
  body_->addWidget(loading_);

  placeholder_ = new LoadFailurePanel(body_);
  placeholder_->setObjectName(QStringLiteral("exportTemplatePlaceholder"));
  body_->addWidget(placeholder_);
  // Queued, so the invalidation runs on a later event-loop turn, after the panel's signal has
  // returned.
  connect(
      placeholder_, &LoadFailurePanel::retryRequested, this,
      [this] { providers_.invalidate(keyReceiptTemplateProvider(tenantId_)); }, Qt::QueuedConnection);

  formScroll_ = new QScrollArea(body_);
  formScroll_->setWidgetResizable(true);
  formScroll_->setFrameShape(QFrame::NoFrame);
  formScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* form = new QWidget(formScroll_);
  form->setObjectName(QStringLiteral("exportTemplateForm"));
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);

  errorLine_ = new QLabel(form);
  errorLine_->setObjectName(QStringLiteral("exportTemplateError"));
  errorLine_->setTextFormat(Qt::PlainText);
  errorLine_->setWordWrap(true);
  errorLine_->hide();
  column->addWidget(errorLine_);

  logoLabel_ = new QLabel(form);
  logoLabel_->setTextFormat(Qt::PlainText);
  column->addWidget(logoLabel_);
  column->addSpacing(4);
  auto* logoRow = new QHBoxLayout();
  logoRow->setContentsMargins(0, 0, 0, 0);
  logoRow->setSpacing(8);
  logoImage_ = new QLabel(form);
  logoImage_->setObjectName(QStringLiteral("exportTemplateLogo"));
  logoImage_->hide();
  logoRow->addWidget(logoImage_, 0, Qt::AlignVCenter);
  logoButton_ = createOutlinedButton(QString(), form, UIRegion::content, kImageIcon);
  logoButton_->setObjectName(QStringLiteral("exportTemplateChooseLogo"));
  connect(logoButton_, &QPushButton::clicked, this, [this] {
    // The QPointer lets the coroutine notice that the screen is gone. The task is discarded and
    // runs by itself.
    auto task = chooseLogo(QPointer<ExportTemplateScreen>(this));
    (void)task;
  });
  logoRow->addWidget(logoButton_, 0, Qt::AlignVCenter);
  removeLogo_ = createTextButton(QString(), form);
  removeLogo_->setObjectName(QStringLiteral("exportTemplateRemoveLogo"));
  removeLogo_->hide();
  connect(removeLogo_, &QPushButton::clicked, this, [this] {
    // Clearing the bytes makes logo_ differ from savedLogo_, which hasChanges reports.
    logo_.reset();
    showLogo();
    // Focus moves to the logo button because the remove button hides in showLogo().
    logoButton_->setFocus(Qt::OtherFocusReason);
  });
  logoRow->addWidget(removeLogo_, 0, Qt::AlignVCenter);
  logoRow->addStretch(1);
  column->addLayout(logoRow);
  column->addSpacing(16);

  color_ = keySettingsLineEdit(form);
  color_->setObjectName(QStringLiteral("exportTemplateColor"));
  color_->setPlaceholderText(QStringLiteral("#1A73E8"));
  colorField_ = new KeySettingsField(QString(), color_, form);
  column->addWidget(colorField_);
  column->addSpacing(16);

  header_ = keySettingsTextArea(form, 2, 2);
  header_->setObjectName(QStringLiteral("exportTemplateHeader"));
  headerField_ = new KeySettingsField(QString(), header_, form);
  column->addWidget(headerField_);
  column->addSpacing(12);
  footer_ = keySettingsTextArea(form, 2, 2);
  footer_->setObjectName(QStringLiteral("exportTemplateFooter"));
  footerField_ = new KeySettingsField(QString(), footer_, form);
  column->addWidget(footerField_);
  column->addSpacing(16);

  flagsLabel_ = new QLabel(form);
  flagsLabel_->setTextFormat(Qt::PlainText);
  column->addWidget(flagsLabel_);
  column->addSpacing(4);
  const KeyReceiptTemplateModel initial = defaultReceiptTemplate(tenantId_);
  // Five boxes in a fixed order: address, contact, depot, remark, info. fill(), save() and
  // retranslate() all index them by this order.
  for (const bool checked : {initial.showAddress, initial.showContact, initial.showDepot,
                             initial.showBemerkung, initial.showInfo}) {
    auto* box = new QCheckBox(form);
    box->setChecked(checked);
    flags_.append(box);
    column->addWidget(box);
  }
  static const char* const kFlagNames[] = {"exportTemplateShowAddress", "exportTemplateShowContact",
                                           "exportTemplateShowDepot", "exportTemplateShowRemark",
                                           "exportTemplateShowInfo"};
  // The name array has five entries, one for each box created above.
  for (qsizetype i = 0; i < flags_.size(); ++i) flags_[i]->setObjectName(QString::fromLatin1(kFlagNames[i]));
  column->addSpacing(16);

  path_ = keySettingsLineEdit(form);
  path_->setObjectName(QStringLiteral("exportTemplatePath"));
  path_->setPlaceholderText(QStringLiteral("/Vorlagen/quittung_vorlage.docx"));
  pathField_ = new KeySettingsField(QString(), path_, form);
  column->addWidget(pathField_);
  column->addSpacing(24);

  save_ = createFilledButton(QString(), form);
  save_->setObjectName(QStringLiteral("exportTemplateSave"));
  save_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(save_, &QPushButton::clicked, this, [this] {
    auto task = save(QPointer<ExportTemplateScreen>(this));
    (void)task;
  });
  column->addWidget(save_);
  column->addStretch(1);
  formScroll_->setWidget(form);
  body_->addWidget(formScroll_);

  // A child of this screen, so it places itself over the screen's bottom edge.
  snack_ = new KeySettingsSnackBar(this);

  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] {
    // With texts_ cleared, the next refresh runs retranslate again, which reapplies the text
    // styles in the new theme's colours.
    texts_ = nullptr;
    showLogo();
    binding_.rebuild();
  });
  binding_.rebuild();
}

QString ExportTemplateScreen::errorText() const {
  // Shows the failure panel's message while that page is up, otherwise the error line when it is
  // shown.
  if (body_->currentWidget() == placeholder_) return placeholder_->message();
  return errorLine_->isVisibleTo(this) ? errorLine_->text() : QString();
}

void ExportTemplateScreen::retranslate(const AppLocalizations& l10n) {
  // Set first so that showLogo(), at the end, uses these localizations.
  texts_ = &l10n;
  const AppTheme& theme = currentTheme();
  for (QLabel* label : {logoLabel_, flagsLabel_})
    VelmoraTextStylesX::apply(label, UITextRole::label, UIRegion::content);
  VelmoraTextStylesX::apply(errorLine_, UITextRole::body, UIRegion::content, theme.colorScheme.error);
  logoLabel_->setText(QStringLiteral("Logo"));
  colorField_->setLabel(localizedText(
      l10n, "Primärfarbe (Hex, z. B. #1A73E8)", "Primary color (hex, e.g. #1A73E8)",
      "Couleur principale (hex, p. ex. #1A73E8)", "Colore primario (esadecimale, es. #1A73E8)"));
  headerField_->setLabel(localizedText(l10n, "Kopfzeile", "Header", "En-tête", "Intestazione"));
  header_->setPlaceholderText(localizedText(l10n, "z. B. Pfarrei St. Martin", "e.g. St. Martin's Parish",
                                            "p. ex. Paroisse Saint-Martin", "es. Parrocchia San Martino"));
  footerField_->setLabel(localizedText(l10n, "Fußzeile", "Footer", "Pied de page", "Piè di pagina"));
  footer_->setPlaceholderText(localizedText(l10n, "z. B. www.pfarrei-beispiel.ch",
                                            "e.g. www.parish-example.org", "p. ex. www.paroisse-exemple.ch",
                                            "es. www.parrocchia-esempio.ch"));
  flagsLabel_->setText(
      localizedText(l10n, "Angezeigte Felder", "Displayed fields", "Champs affichés", "Campi visualizzati"));
  const QString flagTexts[] = {
      localizedText(l10n, "Adresse", "Address", "Adresse", "Indirizzo"),
      localizedText(l10n, "Kontakt (E-Mail / Tel.)", "Contact (email / phone)", "Contact (e-mail / tél.)",
                    "Contatto (e-mail / tel.)"),
      localizedText(l10n, "Depot", "Deposit", "Dépôt", "Deposito"),
      localizedText(l10n, "Bemerkung", "Remark", "Remarque", "Nota"),
      localizedText(l10n, "Info-Feld", "Info field", "Champ d'info", "Campo informazioni")};
  for (qsizetype i = 0; i < flags_.size(); ++i) flags_[i]->setText(flagTexts[i]);
  pathField_->setLabel(
      localizedText(l10n, "Nextcloud-Vorlagenpfad (optional)", "Nextcloud template path (optional)",
                    "Chemin du modèle Nextcloud (facultatif)", "Percorso modello Nextcloud (opzionale)"));
  CircularProgressIndicator::setButtonLabel(save_, KeySettingsTexts::save(l10n));
  removeLogo_->setText(localizedText(l10n, "Entfernen", "Remove", "Supprimer", "Rimuovi"));
  showLogo();
}

void ExportTemplateScreen::refresh() {
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  // Retranslates only when the localization object changes, not on every provider change.
  if (texts_ != &l10n) retranslate(l10n);
  const auto value = binding_.watch(keyReceiptTemplateProvider(tenantId_));
  // Computed on every run, so a failing provider after the form has been filled still reaches the
  // error line.
  const QString failure = value.hasError() ? KeySettingsTexts::errorPrefix(l10n) +
                                                 shownServerText(keyManagementErrorText(l10n, value.error()))
                                           : QString();
  if (!populated_) {
    // Before the first value, a load error shows the failure panel with a retry. Without a value
    // the loading page shows.
    if (value.hasError()) {
      placeholder_->setTexts(
          key_views::loadFailureText(placeholder_, value.error(), l10n, "ExportTemplateScreen"),
          l10n.loadRetry());
      body_->setCurrentWidget(placeholder_);
      return;
    }
    if (!value.valueOrNull()) {
      body_->setCurrentWidget(loading_);
      return;
    }
    // Set before the queued fill, so later refreshes never fill the form again and the user's
    // edits survive.
    populated_ = true;
    const KeyReceiptTemplateModel first = displayed();
    QPointer<ExportTemplateScreen> self(this);
    // Fills on the next event-loop turn with the template as it was read now.
    QTimer::singleShot(0, this, [self, first] {
      if (self) self->fill(first);
    });
  }
  // Once filled, the form stays: what the user entered is kept through a failed save, and a
  // failure shows above it so that the next save can be tried.
  errorLine_->setText(failure);
  errorLine_->setVisible(!failure.isEmpty());
  body_->setCurrentWidget(formScroll_);
}

KeyReceiptTemplateModel ExportTemplateScreen::displayed() const {
  const auto value = providers_.read(keyReceiptTemplateProvider(tenantId_));
  const KeyReceiptTemplateModel* current = value.valueOrNull();
  // With no value, or a pfarreiId of zero or less, the screen uses the defaults for this tenant.
  if (!current || current->pfarreiId <= 0) return defaultReceiptTemplate(tenantId_);
  return *current;
}

// The values are set first and the snapshot is taken last, so the filled values become the
// baseline that hasChanges compares against.
void ExportTemplateScreen::fill(const KeyReceiptTemplateModel& t) {
  header_->setPlainText(t.headerText.value_or(QString()));
  footer_->setPlainText(t.footerText.value_or(QString()));
  color_->setText(t.primaryColor.value_or(QString()));
  path_->setText(t.customTemplateNextcloudPath.value_or(QString()));
  const bool values[] = {t.showAddress, t.showContact, t.showDepot, t.showBemerkung, t.showInfo};
  for (qsizetype i = 0; i < flags_.size(); ++i) flags_[i]->setChecked(values[i]);
  logo_ = t.logoBytes;
  showLogo();
  // Until fill runs, hasChanges stays false, so an unfilled form never asks before leaving.
  filled_ = true;
  fieldsChanged_ = fieldChangesSince(formScroll_->widget());
  savedLogo_ = logo_;
}

bool ExportTemplateScreen::hasChanges() const {
  return filled_ && ((fieldsChanged_ && fieldsChanged_()) || logo_ != savedLogo_);
}

void ExportTemplateScreen::showLogo() {
  // Falls back to German texts until the first retranslate has run.
  const AppLocalizations& l10n = texts_ ? *texts_ : lookupAppLocalizations(QLocale(QStringLiteral("de")));
  QPixmap image;
  if (logo_) image = roundedLogo(*logo_, devicePixelRatioF());
  logoImage_->setPixmap(image);
  // Keyed to the bytes, not the decoded image, so the label and the remove button show even when
  // the bytes do not decode.
  logoImage_->setVisible(logo_.has_value());
  removeLogo_->setVisible(logo_.has_value());
  logoButton_->setText(
      logo_ ? localizedText(l10n, "Ändern", "Change", "Modifier", "Cambia")
            : localizedText(l10n, "Logo wählen", "Choose logo", "Choisir un logo", "Scegli logo"));
}

void ExportTemplateScreen::setSaving(bool saving) {
  saving_ = saving;
  CircularProgressIndicator::setButtonBusy(save_, saving);
  // The busy state is left to the indicator, and the button is re-enabled explicitly only when
  // saving ends.
  if (!saving) save_->setEnabled(true);
}

QCoro::Task<void> ExportTemplateScreen::chooseLogo(QPointer<ExportTemplateScreen> screen) {
  if (!screen) co_return;
  // The file dialog can outlive the screen, and scope.get() is null afterwards.
  const platform::ScopeGuard<ExportTemplateScreen> scope(&screen->providers_, screen.data());
  const AppLocalizations& l10n = *screen->providers_.read(appLocalizationsProvider);
  const QString title =
      localizedText(l10n, "Logo auswählen", "Choose logo", "Choisir un logo", "Scegli logo");
  auto picking = FileImportService::pickSingleFile(
      QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")}, title);
  const PickSingleFileResult picked = co_await std::move(picking);
  ExportTemplateScreen* self = scope.get();
  // A cancelled pick leaves the logo unchanged.
  if (!self || !picked.file) co_return;
  QFile file(picked.file->path);
  if (!file.open(QIODevice::ReadOnly)) co_return;  // unreadable: the logo stays as it was
  const QByteArray bytes = file.readAll();
  // A read error also leaves the logo unchanged.
  if (file.error() != QFileDevice::NoError) co_return;
  self->logo_ = bytes;
  self->showLogo();
}

QCoro::Task<void> ExportTemplateScreen::save(QPointer<ExportTemplateScreen> screen) {
  // saving_ blocks a second save while the first is still waiting for its answer.
  if (!screen || screen->saving_) co_return;
  // The answer may come after a sign-out or a switch to another parish: the outcome shows on this
  // screen, while it still shows its own parish.
  const platform::ScopeGuard<ExportTemplateScreen> scope(&screen->providers_, screen.data());
  const TenantMessages parish(&screen->providers_, screen->tenantId_);
  const AppLocalizations& l10nNow = *screen->providers_.read(appLocalizationsProvider);
  const std::optional<QString> colorError = receiptColorError(l10nNow, screen->color_->text());
  // Sets or clears the field's error on every save, so a corrected colour loses its message.
  screen->colorField_->setError(colorError);
  if (colorError) {
    screen->color_->setFocus(Qt::OtherFocusReason);
    co_return;
  }
  // Built on displayed(), so fields the form does not edit keep their loaded values.
  KeyReceiptTemplateModel next = screen->displayed();
  next.headerText = presentText(screen->header_->toPlainText());
  next.footerText = presentText(screen->footer_->toPlainText());
  next.primaryColor = presentText(screen->color_->text());
  next.customTemplateNextcloudPath = presentText(screen->path_->text());
  next.logoBytes = screen->logo_;
  next.showAddress = screen->flags_[0]->isChecked();
  next.showContact = screen->flags_[1]->isChecked();
  next.showDepot = screen->flags_[2]->isChecked();
  next.showBemerkung = screen->flags_[3]->isChecked();
  next.showInfo = screen->flags_[4]->isChecked();
  screen->setSaving(true);
  // Once saved, what is sent now is what the form holds no changes against.
  std::function<bool()> sentFields = fieldChangesSince(screen->formScroll_->widget());
  const std::optional<QByteArray> sentLogo = screen->logo_;
  const int64_t tenantId = screen->tenantId_;
  // The failure is caught and kept, so it becomes a message instead of leaving the coroutine.
  std::exception_ptr failure;
  try {
    auto task = screen->providers_.notifier(keyReceiptTemplateProvider(tenantId)).upsert(std::move(next));
    co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  ExportTemplateScreen* self = scope.get();
  // The screen or its scope is gone, so nothing is reset and no message shows.
  if (!self) co_return;
  self->setSaving(false);
  platform::ProviderContainer* providers = parish.container();
  // The tenant's scope has ended, and the outcome is not shown.
  if (!providers) co_return;
  const AppLocalizations& l10n = *providers->read(appLocalizationsProvider);
  if (!failure) {
    const auto value = providers->read(keyReceiptTemplateProvider(tenantId));
    // An upsert that did not throw but left the provider in error still counts as a failure.
    if (value.hasError()) failure = value.error();
  }
  const QString outcome =
      failure
          ? KeySettingsTexts::saveFailedPrefix(l10n) + shownServerText(keyManagementErrorText(l10n, failure))
          : localizedText(l10n, "Exportvorlage gespeichert.", "Export template saved.",
                          "Modèle d'exportation enregistré.", "Modello di esportazione salvato.");
  if (!failure) {
    // Only a successful save moves the baselines. After a failure the form still counts as
    // changed.
    self->fieldsChanged_ = std::move(sentFields);
    self->savedLogo_ = sentLogo;
  }
  self->snack_->showMessage(outcome, kSnackDuration, self->timers_);
}

}  // namespace velmora
