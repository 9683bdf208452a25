#pragma once
// The catalogue of the tenant's key sets: search, view mode, counts and one tile per key set with
// its switch, edit and delete buttons; "Neu" creates a key set.

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "modules/key_management/models/key_model.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class LoadFailurePanel;

class ActiveDataViewModeSwitch;
class AppLocalizations;
class CompactSwitch;
class ElidedLabel;

// A count above the catalogue: its value over its label.
class KeyConfigurationStatTile : public QFrame {
  Q_OBJECT
 public:
  KeyConfigurationStatTile(const QString& label, int value, QWidget* parent = nullptr);
  QString label() const;
  QString value() const;

 private:
  ElidedLabel* label_ = nullptr;
  QLabel* value_ = nullptr;
};

// A small rounded label with an icon.
class KeyConfigurationInfoPill : public QFrame {
  Q_OBJECT
 public:
  KeyConfigurationInfoPill(std::uint32_t icon, const QString& text, QWidget* parent = nullptr);
  QString text() const;

 private:
  QLabel* text_ = nullptr;
};

// One key set of the catalogue. It takes the focus: Enter edits, the arrows move to the tile above
// or below.
class KeyConfigurationTile : public QFrame {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> toggle;
    std::function<void()> edit;
    std::function<void()> remove;
  };
  KeyConfigurationTile(const KeyModel& key, int openCount, int totalCount, const AppLocalizations& l10n,
                       Actions actions, QWidget* parent = nullptr);

  const KeyModel& key() const { return key_; }
  CompactSwitch* activeSwitch() const { return switch_; }
  QToolButton* editButton() const { return edit_; }
  QToolButton* deleteButton() const { return delete_; }
  QStringList pillTexts() const;
  QString title() const;
  QString subtitle() const;
  QString remark() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  KeyModel key_;
  Actions actions_;
  ElidedLabel* title_ = nullptr;
  ElidedLabel* subtitle_ = nullptr;
  ElidedLabel* remark_ = nullptr;
  CompactSwitch* switch_ = nullptr;
  QToolButton* edit_ = nullptr;
  QToolButton* delete_ = nullptr;
  QList<QFrame*> pills_;
};

class KeyConfigurationSettingsScreen : public QWidget {
  Q_OBJECT
 public:
  KeyConfigurationSettingsScreen(platform::ProviderContainer& providers, int64_t tenantId,
                                 QWidget* parent = nullptr);

  platform::ProviderContainer& providers() const { return providers_; }
  int64_t tenantId() const { return tenantId_; }

  QLineEdit* searchEdit() const { return search_; }
  QToolButton* clearSearchButton() const { return clear_; }
  QPushButton* newButton() const { return new_; }
  ActiveDataViewModeSwitch* modeSwitch() const { return mode_; }
  QList<KeyConfigurationStatTile*> statTiles() const;
  QList<KeyConfigurationTile*> tiles() const;
  // The text shown instead of the list: the loading, error or empty state (empty when the list shows).
  QString placeholderText() const;

 private:
  void refresh();
  void retranslate(const AppLocalizations& l10n);
  void rebuildModeSwitch(const AppLocalizations& l10n, int value);

  platform::ProviderContainer& providers_;
  int64_t tenantId_;
  const AppLocalizations* texts_ = nullptr;
  QLabel* heading_ = nullptr;
  QPushButton* new_ = nullptr;
  QLineEdit* search_ = nullptr;
  QToolButton* clear_ = nullptr;
  QWidget* modeHolder_ = nullptr;
  ActiveDataViewModeSwitch* mode_ = nullptr;
  QWidget* stats_ = nullptr;
  QStackedWidget* body_ = nullptr;
  LoadFailurePanel* placeholder_ = nullptr;
  QPointer<QLabel> empty_;
  QWidget* loading_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listColumn_ = nullptr;
  platform::ConsumerBinding binding_;  // last: it goes first
};

}  // namespace velmora
