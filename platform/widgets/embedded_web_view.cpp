#include "platform/widgets/embedded_web_view.h"

namespace velmora::platform {

namespace {
EmbeddedWebViewFactory& factorySlot() {
  static EmbeddedWebViewFactory factory;
  return factory;
}
}  // namespace

void installEmbeddedWebViewFactory(EmbeddedWebViewFactory factory) {
  factorySlot() = std::move(factory);
}

EmbeddedWebView* createEmbeddedWebView(QWidget* parent) {
  const EmbeddedWebViewFactory& factory = factorySlot();
  return factory ? factory(parent) : nullptr;
}

}  // namespace velmora::platform
