#pragma once
// Small helpers the key-management views share: the module's icons, the loading and failure pages
// and how a handler runs from a menu.

#include <utility>

#include <QLabel>
#include <QStackedLayout>

#include <qcorotask.h>

#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "platform/state/async_value.h"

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

// Shows `busy` while `value` loads and `message` with the error when it failed with nothing loaded;
// returns the loaded value, else null.
template <typename T>
const T* loadedOrStatusPage(const platform::AsyncValue<T>& value, QStackedLayout* stack, QWidget* busy,
                            QLabel* message, const AppLocalizations& l10n) {
  const T* loaded = value.valueOrNull();
  if (loaded) return loaded;
  if (value.hasError()) {
    message->setText(localizedText(l10n, "Fehler: ", "Error: ", "Erreur : ", "Errore: ") +
                     shownServerText(value.errorText()));
    stack->setCurrentWidget(message);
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
