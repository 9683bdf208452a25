/*
 * Parses the box text into filters, contained text and excluded words, and builds such text back
 * from them. parse splits the text into tokens and tries each one first as an allowed key:value
 * filter, then as a "-" exclusion; anything else stays contained text. build writes filters, then
 * contained text, then exclusions. rawQuery is the parsed text with its filters left out.
 */
#include "modules/search/domain/search_query_parser.h"

#include "modules/search/domain/search_text.h"

namespace velmora {

namespace {

constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kMinus = QLatin1Char('-');
constexpr QChar kColon = QLatin1Char(':');

// A lone quote does not count as wrapped, because its front and back are the same character.
bool isWrappedInQuotes(const QString& text) {
  return text.size() >= 2 && text.front() == kQuote && text.back() == kQuote;
}

}  // namespace

QStringList SearchQueryParser::tokenize(const QString& text) {
  QStringList tokens;
  QString buffer;
  bool inQuotes = false;
  // Tokens are trimmed and empty ones dropped, so runs of white space give no tokens.
  const auto flush = [&] {
    const QString token = SearchText::trim(buffer);
    if (!token.isEmpty()) tokens << token;
    buffer.clear();
  };
  for (const QChar c : text) {
    if (c == kQuote) {
      // Quotes stay inside the token so that a filter value or exclusion can be unwrapped later;
      // for example a"b c" is a single token.
      inQuotes = !inQuotes;
      buffer.append(c);
    } else if (SearchText::isWhiteSpace(c) && !inQuotes) {
      flush();
    } else {
      buffer.append(c);
    }
  }
  flush();
  return tokens;
}

QString SearchQueryParser::stripWrappingQuotes(const QString& value) {
  return isWrappedInQuotes(value) ? value.mid(1, value.size() - 2) : value;
}

std::optional<ParsedSearchFilter> SearchQueryParser::tryParseFilterToken(const QString& token,
                                                                         const QSet<QString>& allowedKeys) {
  const qsizetype colon = token.indexOf(kColon);
  // The colon needs text on both sides, so ":x" and "x:" are not filters and remain contained
  // text.
  if (colon <= 0 || colon == token.size() - 1) return std::nullopt;
  const QString key = SearchText::trim(token.left(colon));
  QString value = SearchText::trim(token.mid(colon + 1));
  if (key.isEmpty() || value.isEmpty()) return std::nullopt;
  const QString lowerKey = key.toLower();
  // A key outside the allowed set leaves the whole token as text to search, for example "foo:bar".
  if (!allowedKeys.contains(lowerKey)) return std::nullopt;
  // The value is unwrapped only after the key check, so status:"in work" gives the value "in
  // work". A value of only two quotes is no filter.
  value = SearchText::trim(stripWrappingQuotes(value));
  if (value.isEmpty()) return std::nullopt;
  return ParsedSearchFilter{lowerKey, value};
}

ParsedSearchQuery SearchQueryParser::parse(const QString& text, const QSet<QString>& allowedKeys) {
  QSet<QString> keys;
  // Allowed keys are normalised here, so callers may pass them in any letter case or with
  // surrounding blanks.
  for (const QString& key : allowedKeys) {
    const QString normalised = SearchText::trim(key).toLower();
    if (!normalised.isEmpty()) keys.insert(normalised);
  }

  QStringList contained;
  QStringList excluded;
  ParsedSearchQuery result;
  for (const QString& token : tokenize(text)) {
    if (auto filter = tryParseFilterToken(token, keys)) {
      result.filters.push_back(std::move(*filter));
      continue;
    }
    // A lone "-" is no exclusion and stays text. A "-" followed only by blanks or empty quotes
    // also falls through to contained text.
    if (token.front() == kMinus && token.size() > 1) {
      const QString term = SearchText::trim(stripWrappingQuotes(SearchText::trim(token.mid(1))));
      if (!term.isEmpty()) {
        excluded << term;
        continue;
      }
    }
    const QString term = SearchText::trim(isWrappedInQuotes(token) ? token.mid(1, token.size() - 2) : token);
    if (!term.isEmpty()) contained << term;
  }

  result.containsText = SearchText::trim(contained.join(QLatin1Char(' ')));
  result.notContainsText = SearchText::trim(excluded.join(QLatin1Char(' ')));

  QStringList rawParts;
  if (!result.containsText.isEmpty()) rawParts << result.containsText;
  // An excluded phrase is split into words here, so -"old file" becomes "-old -file" in rawQuery.
  for (const QString& word : SearchText::splitWords(result.notContainsText)) rawParts << kMinus + word;
  result.rawQuery = SearchText::trim(rawParts.join(QLatin1Char(' ')));
  return result;
}

QString SearchQueryParser::build(const QString& containsText, const std::vector<ParsedSearchFilter>& filters,
                                 const QString& notContainsText) {
  QStringList parts;
  for (const auto& filter : filters) {
    const QString key = SearchText::trim(filter.key);
    QString value = SearchText::trim(filter.value);
    if (key.isEmpty() || value.isEmpty()) continue;
    // A value containing a space is quoted so that tokenize keeps it as one token; "in work"
    // becomes status:"in work".
    if (value.contains(QLatin1Char(' '))) value = kQuote + value + kQuote;
    parts << key + kColon + value;
  }
  const QString contains = SearchText::trim(containsText);
  if (!contains.isEmpty()) parts << contains;
  // Exclusions are written word by word, in the same form parse gives rawQuery.
  for (const QString& word : SearchText::splitWords(SearchText::trim(notContainsText)))
    parts << kMinus + word;
  return SearchText::trim(parts.join(QLatin1Char(' ')));
}

}  // namespace velmora
