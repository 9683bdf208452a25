#pragma once

#include <cstdint>
#include <optional>

#include <QWidget>

#include "modules/members/state/members_main_provider.h"
#include "platform/state/consumer_binding.h"

class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace velmora {

class AppLocalizations;

// The detail page of a person: the household's fields, the household's members and the fields of
// the selected member, in six tabs. Read-only.
class MembersMain : public QWidget {
  Q_OBJECT
 public:
  MembersMain(int64_t personId, std::optional<QString> displayName, int64_t tenantId,
              platform::ProviderContainer* container, QWidget* parent = nullptr);

  int64_t personId() const { return personId_; }
  QTabBar* tabBar() const { return tabBar_; }
  // The page's title on narrow layouts: the name from the route or "Person #" with the id.
  QString title() const;

  static constexpr int kTabCount = 6;

 signals:
  // The title reads differently (the language switched); title() gives the new one.
  void titleChanged();

 private:
  void refresh();
  void showMessage(const QString& text, bool busy);
  // The person could not be loaded: the sentence and a button that loads it again.
  void showLoadFailure();
  void showState(const MembersMainState& state);
  QWidget* personDataTab(const MembersMainState& state, bool desktop);
  QWidget* buildContent(const MembersMainState& state);

  int64_t personId_;
  std::optional<QString> displayName_;
  int64_t tenantId_;
  platform::ProviderContainer* container_;
  QVBoxLayout* layout_ = nullptr;
  QWidget* body_ = nullptr;
  QTabBar* tabBar_ = nullptr;
  QStackedWidget* tabs_ = nullptr;
  int currentTab_ = 0;
  std::optional<MembersMainState> shown_;
  const AppLocalizations* shownL10n_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
