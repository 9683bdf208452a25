#pragma once
// The tenant's receipt template: logo, colour, header and footer texts, the fields the receipt
// shows and the path of a custom template. Saving reports through a short-lived snack bar.

#include <QByteArray>
#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "modules/key_management/models/key_receipt_template_model.h"
#include "platform/state/consumer_binding.h"
#include "shared/utils/delayed_calls.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace velmora {

class LoadFailurePanel;

class AppLocalizations;
class KeySettingsField;

// A message at the bottom of its parent for a few seconds.
class KeySettingsSnackBar : public QFrame {
  Q_OBJECT
 public:
  explicit KeySettingsSnackBar(QWidget* parent);
  void showMessage(const QString& text, std::chrono::milliseconds duration,
                   const std::shared_ptr<DelayedCalls>& timers);
  QString text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  QLabel* text_ = nullptr;
  int shown_ = 0;
};

// The colour check: blank passes; otherwise the trimmed value without its first "#" must be 6
// characters long.
std::optional<QString> receiptColorError(const AppLocalizations& l10n, const QString& text);

// The template a screen starts from when the server has none for the tenant (its answer for "none"
// is a template of tenant 0): address, contact, depot and remark shown, info not.
KeyReceiptTemplateModel defaultReceiptTemplate(int64_t tenantId);

class ExportTemplateScreen : public QWidget {
  Q_OBJECT
 public:
  ExportTemplateScreen(platform::ProviderContainer& providers, int64_t tenantId, QWidget* parent = nullptr);

  // Where the snack bar's dismissal is scheduled (tests put virtual time here).
  void setTimers(std::shared_ptr<DelayedCalls> timers) { timers_ = std::move(timers); }

  QLineEdit* colorEdit() const { return color_; }
  QPlainTextEdit* headerEdit() const { return header_; }
  QPlainTextEdit* footerEdit() const { return footer_; }
  QLineEdit* pathEdit() const { return path_; }
  KeySettingsField* colorField() const { return colorField_; }
  // In the order address, contact, depot, remark, info.
  QList<QCheckBox*> flagBoxes() const { return flags_; }
  QPushButton* logoButton() const { return logoButton_; }
  QPushButton* removeLogoButton() const { return removeLogo_; }
  QLabel* logoImage() const { return logoImage_; }
  QPushButton* saveButton() const { return save_; }
  KeySettingsSnackBar* snackBar() const { return snack_; }
  // The error line above the form, or the text shown instead of it before the first template.
  QString errorText() const;
  bool isPopulated() const { return populated_; }
  bool isFilled() const { return filled_; }
  bool isSaving() const { return saving_; }
  // Whether anything entered or chosen differs from the template as last filled in or saved.
  bool hasChanges() const;
  const std::optional<QByteArray>& logo() const { return logo_; }

 private:
  void refresh();
  void retranslate(const AppLocalizations& l10n);
  void fill(const KeyReceiptTemplateModel& receiptTemplate);
  void showLogo();
  void setSaving(bool saving);
  // The template the form shows now: the provider's, or the default one.
  KeyReceiptTemplateModel displayed() const;
  static QCoro::Task<void> save(QPointer<ExportTemplateScreen> screen);
  static QCoro::Task<void> chooseLogo(QPointer<ExportTemplateScreen> screen);

  platform::ProviderContainer& providers_;
  int64_t tenantId_;
  std::shared_ptr<DelayedCalls> timers_ = DelayedCalls::qtTimers();
  const AppLocalizations* texts_ = nullptr;
  std::optional<QByteArray> logo_;
  // What the fields held when the form was filled or last saved.
  std::function<bool()> fieldsChanged_;
  std::optional<QByteArray> savedLogo_;
  bool populated_ = false;
  bool filled_ = false;
  bool saving_ = false;

  QStackedWidget* body_ = nullptr;
  QWidget* loading_ = nullptr;
  LoadFailurePanel* placeholder_ = nullptr;
  QScrollArea* formScroll_ = nullptr;
  QLabel* errorLine_ = nullptr;
  QLabel* logoLabel_ = nullptr;
  QLabel* logoImage_ = nullptr;
  QPushButton* logoButton_ = nullptr;
  QPushButton* removeLogo_ = nullptr;
  QLineEdit* color_ = nullptr;
  KeySettingsField* colorField_ = nullptr;
  QPlainTextEdit* header_ = nullptr;
  KeySettingsField* headerField_ = nullptr;
  QPlainTextEdit* footer_ = nullptr;
  KeySettingsField* footerField_ = nullptr;
  QLabel* flagsLabel_ = nullptr;
  QList<QCheckBox*> flags_;
  QLineEdit* path_ = nullptr;
  KeySettingsField* pathField_ = nullptr;
  QPushButton* save_ = nullptr;
  KeySettingsSnackBar* snack_ = nullptr;
  platform::ConsumerBinding binding_;  // last: it goes first
};

}  // namespace velmora
