#pragma once
// One code table of the module (key categories or types of use): its entries with edit and delete
// buttons, and "Neu" for a new entry.

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "core/models/txt_model.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class AppLocalizations;
class LoadFailurePanel;

struct TxtOptionsScreenConfig {
  QString kind;
  std::function<QString(const AppLocalizations&)> title;
  std::function<QString(const AppLocalizations&)> itemLabel;
  std::uint32_t itemIcon = 0;
  std::uint32_t emptyIcon = 0;
  std::function<QString(const AppLocalizations&)> emptyText;

  // The key categories (TXT kind "schluesseltyp") and the types of use ("benutzungsart").
  static TxtOptionsScreenConfig keyCategories();
  static TxtOptionsScreenConfig usageTypes();
};

// One entry of the table. A click or Enter edits it; the arrows move to the row above or below.
class TxtOptionRow : public QFrame {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> edit;
    std::function<void()> remove;
  };
  TxtOptionRow(const TxtModel& entry, std::uint32_t icon, const AppLocalizations& l10n, Actions actions,
               QWidget* parent = nullptr);
  const TxtModel& entry() const { return entry_; }
  QString title() const;
  QString subtitle() const;
  QString sortText() const;
  QToolButton* editButton() const { return edit_; }
  QToolButton* deleteButton() const { return delete_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TxtModel entry_;
  Actions actions_;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QLabel* sort_ = nullptr;
  QToolButton* edit_ = nullptr;
  QToolButton* delete_ = nullptr;
};

class TxtOptionsSettingsScreen : public QWidget {
  Q_OBJECT
 public:
  TxtOptionsSettingsScreen(platform::ProviderContainer& providers, TxtOptionsScreenConfig config,
                           QWidget* parent = nullptr);

  platform::ProviderContainer& providers() const { return providers_; }
  const TxtOptionsScreenConfig& config() const { return config_; }
  QPushButton* newButton() const { return new_; }
  QList<TxtOptionRow*> rows() const;
  // The error or empty text shown instead of the list (empty while the list or the indicator shows).
  QString placeholderText() const;

 private:
  void refresh();

  platform::ProviderContainer& providers_;
  TxtOptionsScreenConfig config_;
  const AppLocalizations* texts_ = nullptr;
  QLabel* heading_ = nullptr;
  QPushButton* new_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* loading_ = nullptr;
  LoadFailurePanel* error_ = nullptr;
  int64_t shownTenant_ = 0;  // the tenant whose table shows
  QWidget* empty_ = nullptr;
  QLabel* emptyIcon_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listColumn_ = nullptr;
  platform::ConsumerBinding binding_;  // last: it goes first
};

}  // namespace velmora
