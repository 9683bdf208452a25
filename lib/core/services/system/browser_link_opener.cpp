/*
 * Checks that an address is a web address, then hands it to the installed opener, or to the
 * desktop's URL handler when none is installed.
 */
#include "core/services/system/browser_link_opener.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBrowserLinkOpener, "velmora.browser")

namespace velmora {

namespace {
BrowserLinkOpener::Opener& installedOpener() {
  static BrowserLinkOpener::Opener opener;
  return opener;
}
}  // namespace

bool BrowserLinkOpener::open(const QUrl& url) {
  const QString scheme = url.scheme();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
    qCWarning(lcBrowserLinkOpener).noquote() << "not a web address, not opened:" << scheme;
    return false;
  }
  const Opener& opener = installedOpener();
  // An empty opener, whether the initial one or from install(nullptr), falls back to the desktop.
  return opener ? opener(url) : QDesktopServices::openUrl(url);
}

void BrowserLinkOpener::install(Opener opener) {
  installedOpener() = std::move(opener);
}

}  // namespace velmora
