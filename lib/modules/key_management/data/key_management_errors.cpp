/*
 * Turns a failed key-management call's captured exception into display text: an empty server
 * answer gets a sentence in the active language, any other exception its what() text.
 */
#include "modules/key_management/data/key_management_errors.h"

#include "core/utils/localized_text.h"

namespace velmora {

QString keyManagementErrorText(const AppLocalizations& l10n, std::exception_ptr error) {
  if (!error) return QString();
  try {
    std::rethrow_exception(error);
  } catch (const EmptyServerResponseException&) {
    return localizedText(
        l10n, QStringLiteral("Leere Antwort vom Server."), QStringLiteral("Empty response from server."),
        QString::fromUtf8("Réponse vide du serveur."), QStringLiteral("Risposta vuota dal server."));
  } catch (const std::exception& other) {
    // KeyManagementException lands here, so its text keeps the "Exception: " prefix before the
    // server's message.
    return QString::fromUtf8(other.what());
  } catch (...) {
    return QStringLiteral("Exception");
  }
}

}  // namespace velmora
