#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// Texts that a server supplies (error messages, answer bodies) have no length of their own.
// What reaches a page or a message is shortened, so a label never lays out megabytes of text;
// what reaches the log is shortened more generously, and an answer body that carries a token is
// never logged at all.
inline constexpr qsizetype kShownServerTextLimit = 300;
inline constexpr qsizetype kLoggedServerTextLimit = 4000;

// Stands in the log for an answer body that carries a token.
inline const QString kWithheldTokenBody = QStringLiteral("[Antwort enthält ein Token – nicht protokolliert]");

// At most `limit` characters: a longer text is cut (never inside a surrogate pair) and ends with "…".
QString shortenedText(const QString& text, qsizetype limit);

// A server text as a page or a message shows it: at most kShownServerTextLimit characters.
QString shownServerText(const QString& text);

// The same, and when the text had to be shortened, the whole text (up to the log limit) goes to
// the log with `source`. For the place where a server text enters what the interface shows.
QString shownServerText(const QString& text, const QString& source);

// A server text as a tool tip (or an item's Qt::ToolTipRole) shows it: shortened like
// shownServerText, and always read as plain text. Qt renders a tool tip as rich text whenever it
// looks like markup, so such a text comes back as escaped rich text that shows the characters as
// they are; any other text comes back unchanged (escaping it would show the entities).
QString serverToolTip(const QString& text);

// True when the text holds an access or refresh token (a JSON Web Token, or a token field with a value).
bool holdsToken(const QString& text);

// An answer body for a log entry or a failure text: the placeholder when it holds a token,
// otherwise the body shortened to the log limit.
QString loggableResponseBody(const QByteArray& body);

}  // namespace velmora
