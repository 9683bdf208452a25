/*
 * Shortens texts that come from a server before they are shown or logged. shortenedText makes
 * every cut. shownServerText applies the display limit, and its two-argument form also logs the
 * longer text whenever a cut happened, using the placeholder instead if holdsToken finds a token.
 * serverToolTip escapes only texts that Qt would read as markup. loggableResponseBody decodes raw
 * bytes as UTF-8 before the same token check.
 */
#include "core/utils/server_text.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QVariant>

#include "core/logging/app_logger.h"

namespace velmora {

QString shortenedText(const QString& text, qsizetype limit) {
  if (text.size() <= limit) return text;
  // A limit of zero or less leaves no room even for the ellipsis, so a non-empty text becomes
  // empty.
  if (limit <= 0) return {};
  qsizetype keep = limit - 1;  // room for the ellipsis
  // A high surrogate as the last kept unit would lose its low half, so it is dropped too. Example:
  // limit 5 gives keep 4; if unit 3 is a high surrogate, keep drops to 3 and the result has 3
  // units plus the ellipsis.
  if (keep > 0 && text.at(keep - 1).isHighSurrogate()) --keep;
  return text.left(keep) + QChar(0x2026);
}

QString shownServerText(const QString& text) {
  return shortenedText(text, kShownServerTextLimit);
}

QString shownServerText(const QString& text, const QString& source) {
  const QString shown = shownServerText(text);
  // The sizes differ exactly when a cut happened, because a cut result is at most the limit long
  // while the original was longer.
  if (shown.size() != text.size()) {
    AppLogger::info(QStringLiteral("Servertext für die Anzeige gekürzt"),
                    {.data = {{"length", QVariant::fromValue<qlonglong>(text.size())},
                              {"text", holdsToken(text) ? kWithheldTokenBody
                                                        : shortenedText(text, kLoggedServerTextLimit)}},
                     .source = source});
  }
  return shown;
}

QString serverToolTip(const QString& text) {
  const QString shown = shownServerText(text);
  if (!Qt::mightBeRichText(shown)) return shown;
  return Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal);
}

bool holdsToken(const QString& text) {
  // A JSON Web Token starts with the encoded '{"' of its header; a token field names it outright.
  static const QRegularExpression jwt(QStringLiteral(R"(eyJ[A-Za-z0-9_-]{4,}\.[A-Za-z0-9_-]{4,}\.)"));
  static const QRegularExpression field(QStringLiteral(R"re("(access|refresh|id)_?token"\s*:\s*"[^"])re"),
                                        QRegularExpression::CaseInsensitiveOption);
  return jwt.match(text).hasMatch() || field.match(text).hasMatch();
}

QString loggableResponseBody(const QByteArray& body) {
  const QString text = QString::fromUtf8(body);
  if (holdsToken(text)) return kWithheldTokenBody;
  return shortenedText(text, kLoggedServerTextLimit);
}

}  // namespace velmora
