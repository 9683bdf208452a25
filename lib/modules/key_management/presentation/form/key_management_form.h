#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include "core/models/txt_model.h"
#include "modules/key_management/state/key_management_drawer_state.h"
#include "platform/state/consumer_binding.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

class AppLocalizations;
class DistributionKeysOverviewSection;
class KeyDetailSummary;
class LoadFailurePanel;
class KeySummaryOverview;
class ResponsiveFormGrid;

// The form of one distribution: who received keys of the key set, when, against which deposit
// and for what use. Field errors show under the fields after "Speichern".
class KeyDistributionForm : public QWidget {
  Q_OBJECT
 public:
  KeyDistributionForm(platform::ProviderContainer& providers, int64_t tenantId, const AppLocalizations& l10n,
                      QWidget* parent = nullptr);

  // Shows the state's selected distribution; the fields are filled again only when another
  // distribution is selected.
  void setState(const KeyManagementDrawerState& state, const std::vector<TxtModel>& typesOfUse);

  // The text input of a field by its name ("laufnummer", "elolegic", "elostar", "anrede", "vorname",
  // "nachname", "strasse", "plzOrt", "telefon", "mobil", "email", "funktion", "depot"), else null.
  QLineEdit* lineEdit(const QString& field) const;
  // "bemerkung" and "info".
  QPlainTextEdit* textArea(const QString& field) const;
  // The error shown under a field (hidden when none).
  QLabel* errorLabel(const QString& field) const;
  QComboBox* typeOfUseBox() const { return typeOfUse_; }
  QPushButton* issueDateBox() const { return issueBox_; }
  QPushButton* returnDateBox() const { return returnBox_; }
  QPushButton* receiptButton() const { return receipt_; }
  QPushButton* personSearchButton() const { return personSearch_; }
  QPushButton* returnButton() const { return return_; }
  QPushButton* saveButton() const { return save_; }
  QList<ResponsiveFormGrid*> grids() const { return grids_; }
  DistributionKeysOverviewSection* recipientKeys() const { return recipientKeys_; }
  std::optional<int64_t> returnDateMs() const { return returnMs_; }
  int64_t issueDateMs() const { return issueMs_; }

  // Takes over what was entered in `other` (the same distribution shown in another language).
  void takeOver(const KeyDistributionForm& other);

  // The distribution the form would save for the key set (buildDistributionFromForm).
  KeyDistribution buildDistribution(const KeyModel& key) const;
  // Validates every field and shows the errors; true when all pass.
  bool validate();
  // Whether anything typed or picked differs from the distribution as the form last showed it.
  bool hasChanges() const;
  const AppLocalizations& l10n() const { return l10n_; }

  // What the fields and buttons need, with the narrowest side padding: a pane at least that wide
  // shows the whole form without scrolling sideways.
  QSize minimumSizeHint() const override;

 signals:
  // A save or a person search ended (for tests waiting on the flow).
  void saveFinished(bool saved);
  void personApplied();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Field {
    QString name;
    QWidget* input = nullptr;
    QLabel* error = nullptr;
    std::function<std::optional<QString>(const QString&)> validate;
  };
  QWidget* field(const QString& name, QWidget* input,
                 std::function<std::optional<QString>(const QString&)> rule);
  QString textOf(const QString& name) const;
  void setText(const QString& name, const QString& text);
  void fill(const KeyDistribution& distribution);
  // Takes over what changed from `before` to `after` into every field still showing `before`.
  void follow(const KeyDistribution& before, const KeyDistribution& after);
  bool isAnswerToSavedDraft(const KeyManagementDrawerState& previous,
                            const KeyManagementDrawerState& next) const;
  void rebuildTypeOfUse();
  void updateDates();
  void updateRecipient();
  QCoro::Task<void> pickIssueDate();
  QCoro::Task<void> pickReturnDate();
  QCoro::Task<void> save();
  QCoro::Task<void> searchAndApplyPerson();
  QCoro::Task<void> downloadReceipt();

  platform::ProviderContainer& providers_;
  int64_t tenantId_;
  const AppLocalizations& l10n_;
  std::vector<Field> fields_;
  QList<ResponsiveFormGrid*> grids_;
  QComboBox* typeOfUse_ = nullptr;
  QPushButton* issueBox_ = nullptr;
  QPushButton* returnBox_ = nullptr;
  QPushButton* receipt_ = nullptr;
  QPushButton* personSearch_ = nullptr;
  QPushButton* return_ = nullptr;
  QPushButton* save_ = nullptr;
  DistributionKeysOverviewSection* recipientKeys_ = nullptr;
  QVBoxLayout* column_ = nullptr;

  KeyManagementDrawerState state_;
  std::vector<TxtModel> typesOfUse_;
  std::optional<int64_t> filledId_;
  // The distribution as the form last showed it, and the draft on its way to the server.
  std::optional<KeyDistribution> shown_;
  std::optional<KeyDistribution> sentDraft_;
  std::optional<int64_t> sentDraftId_;
  int64_t typeOfUseId_ = 0;
  QString typeOfUseIdentity_;
  int64_t issueMs_ = 0;
  std::optional<int64_t> returnMs_;
  bool saving_ = false;
};

// The content of the key-management routes for the active tenant: the overview of all key sets,
// the summary of the selected key set, or the form of the selected distribution.
class KeyManagementPage : public QWidget {
  Q_OBJECT
 public:
  explicit KeyManagementPage(platform::ProviderContainer& providers, QWidget* parent = nullptr);

  enum class Content { waiting, error, overview, keySummary, form };
  Content content() const { return content_; }
  // The widget shown for the content (null while waiting).
  KeySummaryOverview* overview() const;
  KeyDetailSummary* keySummary() const;
  KeyDistributionForm* form() const;
  // Shown while the key lists could not be loaded, with its button to load them again.
  LoadFailurePanel* failurePanel() const;

 private:
  void refresh();
  void showContent(Content content, QWidget* widget, bool scrolled);

  platform::ProviderContainer& providers_;
  QVBoxLayout* layout_ = nullptr;
  QPointer<QWidget> current_;
  QPointer<QWidget> inner_;
  Content content_ = Content::waiting;
  int64_t shownTenant_ = 0;
  int64_t shownKey_ = 0;
  int64_t formTenant_ = 0;
  const AppLocalizations* shownL10n_ = nullptr;
  bool themeChanged_ = false;  // the theme switched since the content was made
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
