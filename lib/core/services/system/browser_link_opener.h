#pragma once

#include <QUrl>
#include <functional>

namespace velmora {

// Opens a web address in the user's browser (the desktop's handler for http and https). Only
// http and https addresses with a host are opened; anything else is refused.
class BrowserLinkOpener {
 public:
  using Opener = std::function<bool(const QUrl&)>;
  // Whether the address was handed to the browser.
  static bool open(const QUrl& url);
  // Replaces what opens the addresses (tests install one that only notes them); nullptr returns
  // to the desktop's.
  static void install(Opener opener);
};

}  // namespace velmora
