/*
 * Holds one process-wide factory for embedded web views, which installEmbeddedWebViewFactory
 * replaces and createEmbeddedWebView calls, giving nullptr while it is empty;
 * webEngineStartBlocker judges from its plain inputs alone whether a sandboxed engine would refuse
 * to start as root.
 */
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

std::optional<QString> webEngineStartBlocker(bool runningAsRoot, const QStringList& arguments,
                                             const QByteArray& chromiumFlags, bool sandboxDisabledByEnvironment) {
  if (!runningAsRoot || sandboxDisabledByEnvironment) return std::nullopt;
  if (arguments.contains(QStringLiteral("--no-sandbox"))) return std::nullopt;
  // Split on single spaces, so doubled spaces give empty pieces that never match.
  for (const QByteArray& flag : chromiumFlags.split(' '))
    if (flag.trimmed() == "--no-sandbox") return std::nullopt;
  return QStringLiteral("the web engine does not run as root with its sandbox on");
}

EmbeddedWebView* createEmbeddedWebView(QWidget* parent) {
  const EmbeddedWebViewFactory& factory = factorySlot();
  return factory ? factory(parent) : nullptr;
}

}  // namespace velmora::platform
