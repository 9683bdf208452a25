#pragma once
// Small helpers the key-management views share: the module's icons, the loading and failure pages
// and how a handler runs from a menu.

#include <exception>
#include <optional>
#include <utility>

#include <QLabel>
#include <QStackedLayout>

#include <qcorotask.h>

#include "core/generated/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/key_management/data/key_management_errors.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "platform/state/async_value.h"
#include "platform/state/provider_container.h"

namespace velmora::key_views {

inline constexpr char32_t kIconAdd = 0xE047;
inline constexpr char32_t kIconExport = 0xE201;
inline constexpr char32_t kIconSettings = 0xE683;
inline constexpr char32_t kIconEdit = 0xE21A;
inline constexpr char32_t kIconDelete = 0xE1B9;
inline constexpr char32_t kIconKey = 0xF052B;
inline constexpr char32_t kIconKeyOff = 0xF052C;
inline constexpr char32_t kIconReturn = 0xF198;
inline constexpr char32_t kIconReceipt = 0xE50D;
inline constexpr char32_t kIconMore = 0xF1E7;
inline constexpr char32_t kIconExpand = 0xE353;
inline constexpr char32_t kIconCollapse = 0xE356;

// What a pane of the module shows when its data could not be loaded; the cause (a transport
// failure, say) goes to the log alone.
inline QString loadFailedText(const AppLocalizations& l10n) {
  return localizedText(l10n, "Die Schlüsselverwaltung konnte nicht geladen werden.",
                       "Key management could not be loaded.",
                       "La gestion des clés n’a pas pu être chargée.",
                       "Non è stato possibile caricare la gestione delle chiavi.");
}

// What a pane shows for a failed load: the server's own words after "Fehler: " when it refused,
// else the module's could-not text (a transport failure, an empty answer). The cause goes to the
// log, once per pane (`shownOn`) and cause.
inline QString loadFailureText(QObject* shownOn, const std::exception_ptr& error, const AppLocalizations& l10n,
                               const char* source) {
  std::optional<QString> refusal;
  QString cause;
  try {
    if (error) std::rethrow_exception(error);
  } catch (const KeyManagementException& refused) {
    refusal = QString::fromUtf8(refused.what());
    cause = *refusal;
  } catch (const std::exception& other) {
    cause = QString::fromUtf8(other.what());
  } catch (...) {
    cause = QStringLiteral("unknown error");
  }
  if (shownOn->property("velmoraLoggedFailure").toString() != cause) {
    shownOn->setProperty("velmoraLoggedFailure", cause);
    AppLogger::warning(QStringLiteral("Key management data could not be loaded"),
                       LogArgs{.data = {{QStringLiteral("error"), cause}}, .source = QString::fromLatin1(source)});
  }
  return refusal ? localizedText(l10n, "Fehler: ", "Error: ", "Erreur : ", "Errore: ") + shownServerText(*refusal)
                 : loadFailedText(l10n);
}

// Loads the tenant's key sets and distributions again (a pane's button after a failed load):
// every pane that showed the failure follows the one state.
inline void reloadKeyManagement(platform::ProviderContainer* container, int64_t tenantId) {
  if (container) container->invalidate(keyManagementDrawerProvider(tenantId));
}

// Shows `busy` while `value` loads and `failure` with the module's could-not text and its button
// to load again when it failed with nothing loaded (the cause goes to the log); returns the
// loaded value, else null.
template <typename T>
const T* loadedOrStatusPage(const platform::AsyncValue<T>& value, QStackedLayout* stack, QWidget* busy,
                            LoadFailurePanel* failure, const AppLocalizations& l10n, const char* source) {
  const T* loaded = value.valueOrNull();
  if (loaded) return loaded;
  if (value.hasError()) {
    failure->setTexts(loadFailureText(failure, value.error(), l10n, source), l10n.loadRetry());
    stack->setCurrentWidget(failure);
  } else {
    stack->setCurrentWidget(busy);
  }
  return nullptr;
}

// Runs a handler's task to its end without letting a failure escape: the handlers report their
// own failures (or, where the rules ask for none, stay silent).
inline QCoro::Task<void> awaitQuietly(QCoro::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
}

inline void runQuietly(QCoro::Task<void> task) {
  auto running = awaitQuietly(std::move(task));
  (void)running;
}

}  // namespace velmora::key_views
