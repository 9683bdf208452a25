#pragma once

#include <cstdint>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "platform/state/consumer_binding.h"
#include "platform/state/providers.h"
#include "shared/components/mode_switch.h"
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"

class QHBoxLayout;

namespace velmora {

class AppLocalizations;

enum class KeyManagementCommandKey { addKey = 0, exportKeys = 1, settings = 2 };

// The drawer bar: "new key set"; made anew when the language changes. The drawer attaches its
// handler.
extern const platform::Provider<std::shared_ptr<SuperCommandBarController>>
    keyManagementDrawerCommandBarControllerProvider;
// The main bar of a tenant (0: none): new distribution, export and settings, labels set by the bar
// widget; "new distribution" is enabled while a key set is selected. The result view attaches the
// handlers.
extern const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    keyManagementMainCommandBarControllerProvider;

// The export action's label: the distribution of the selected key set, or all keys.
QString keyManagementExportLabel(const AppLocalizations& l10n, bool keySelected);

class KeyManagementDrawerCommandBar : public QWidget {
  Q_OBJECT
 public:
  explicit KeyManagementDrawerCommandBar(platform::ProviderContainer* container, QWidget* parent = nullptr);
  SuperCommandBarController* controller() const { return shown_.get(); }

 private:
  void refresh();

  QPointer<QWidget> content_;
  std::shared_ptr<SuperCommandBarController> shown_;
  platform::ConsumerBinding binding_;
};

// The main bar with the view-mode switch at its right.
class KeyManagementMainCommandBar : public QWidget {
  Q_OBJECT
 public:
  explicit KeyManagementMainCommandBar(platform::ProviderContainer* container, QWidget* parent = nullptr);
  SuperCommandBarController* controller() const { return shown_.get(); }
  ActiveDataViewModeSwitch* modeSwitch() const { return switch_; }

 private:
  void refresh();

  platform::ProviderContainer* container_;
  QHBoxLayout* row_ = nullptr;
  QPointer<QWidget> content_;
  QPointer<ActiveDataViewModeSwitch> switch_;
  std::shared_ptr<SuperCommandBarController> shown_;
  const AppLocalizations* switchLanguage_ = nullptr;
  int64_t switchTenant_ = -1;
  bool switchEnabled_ = false;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
