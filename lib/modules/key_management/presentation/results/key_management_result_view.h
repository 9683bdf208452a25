#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include "core/utils/active_data_view_mode.h"
#include "core/utils/shared_list.h"
#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_model.h"
#include "modules/key_management/presentation/settings/key_settings_slide_in.h"
#include "platform/state/consumer_binding.h"
#include "shared/controls/super_context_menu/models/super_context_menu_action.h"
#include "modules/key_management/presentation/widgets/key_row_list_model.h"

class QLabel;
class QStackedLayout;

namespace velmora {

class AppLocalizations;
class LoadFailurePanel;
class EmptySelectionPlaceholder;
class SuperCommandBarController;

// One card: a distribution with the key number it shows. Its texts are made when a view asks for
// them, so a key set of a hundred thousand distributions lists as quickly as one of ten.
struct KeyCardRow {
  const KeyDistribution* distribution = nullptr;  // in the list the model holds
  QString number;
  bool selected = false;
  bool returned = false;
  bool operator==(const KeyCardRow&) const = default;
};

// The distributions the result view lists: those of the selected key set (all without one),
// open ones only in activeOnly; in the state's order.
std::vector<const KeyDistribution*> keyResultDistributions(const std::vector<KeyDistribution>& distributions,
                                                           const std::optional<KeyModel>& selectedKey,
                                                           ActiveDataViewMode mode);
// The number a card shows: the selected key set's, else that of the distribution's key set (by
// schluesselId, then keyId), else the schluesselId.
QString keyCardNumber(const KeyDistribution& distribution, const std::vector<KeyModel>& keys,
                      const std::optional<KeyModel>& selectedKey);
// "Nr. 12 / Ausgabe 01.02.2024", with " / Rückgabe …" when returned.
QString keyCardSubtitle(const AppLocalizations& l10n, const KeyDistribution& distribution,
                        const QString& number);
QString keyCardTitle(const AppLocalizations& l10n, const KeyDistribution& distribution);

class KeyCardModel : public KeyRowListModel<KeyCardRow> {
 public:
  using KeyRowListModel::KeyRowListModel;
  // The cards, each pointing into `distributions` (which the model keeps), with their texts in
  // the language of `l10n` (kept alive by the caller).
  void setCards(SharedList<KeyDistribution> distributions, std::vector<KeyCardRow> rows,
                const AppLocalizations& l10n);
  // What the card of the row shows: the person and the number with the dates (empty: no such row).
  QString title(int row) const;
  QString subtitle(int row) const;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const AppLocalizations* l10n_ = nullptr;
  SharedList<KeyDistribution> distributions_;
};

// Paints a distribution card: title, subtitle, a menu button at the right; highlighted when
// selected, faded with a "returned" mark when returned.
class KeyCardWidget : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static constexpr int kHeight = 64;
  static constexpr int kGap = 8;
  // Where the card's menu button is within the card's row rectangle.
  static QRect menuButtonRect(const QRect& rowRect);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

enum class KeyCardAction { edit, returnKey, downloadPdf };

class KeyCardContextMenuDataSource : public SuperContextMenuDataSource<KeyDistribution, KeyCardAction> {
 public:
  KeyCardContextMenuDataSource(const AppLocalizations& l10n,
                               std::function<void(const KeyDistribution&, KeyCardAction)> onSelected);
  void onActionSelected(const std::optional<KeyDistribution>& item, KeyCardAction actionId) override;
  QList<SuperContextMenuAction<KeyCardAction>> actionsForContext(
      const std::optional<KeyDistribution>& item) override;

 private:
  const AppLocalizations& l10n_;
  std::function<void(const KeyDistribution&, KeyCardAction)> onSelected_;
};

// The result view of the tab: the distributions as cards, or the empty text; it also answers the
// main bar's actions (new distribution, export, settings).
class KeyManagementResultView : public QWidget {
  Q_OBJECT
 public:
  explicit KeyManagementResultView(platform::ProviderContainer* container, bool navigateOnSelection = false,
                                   QWidget* parent = nullptr);
  ~KeyManagementResultView() override;

  QListView* cardList() const { return list_; }
  KeyCardModel* cardModel() const { return model_; }
  QLabel* heading() const { return heading_; }
  // Shown in place of the cards while the key lists could not be loaded.
  LoadFailurePanel* failurePanel() const { return failure_; }
  EmptySelectionPlaceholder* placeholder() const { return placeholder_; }
  KeySettingsSlideIn* settingsPanel() const { return settings_; }

  // The main bar's actions.
  void newDistribution();
  void exportList();
  void toggleSettings();
  void downloadReceipt(const KeyDistribution& distribution);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void attachCommandBar();
  void selectRow(int row);
  void openMenu(int row, QPoint globalPos);

  platform::ProviderContainer* container_;
  bool navigateOnSelection_;
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  QWidget* emptyPage_ = nullptr;
  EmptySelectionPlaceholder* placeholder_ = nullptr;
  QWidget* listPage_ = nullptr;
  QLabel* heading_ = nullptr;
  QListView* list_ = nullptr;
  KeyCardModel* model_ = nullptr;
  QPointer<KeySettingsSlideIn> settings_;
  bool settingsOpen_ = false;
  int64_t tenant_ = 0;
  QString placeholderText_;
  std::shared_ptr<SuperCommandBarController> attachedBar_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
