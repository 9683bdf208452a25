#pragma once

#include <optional>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

#include "modules/search/models/parsed_search_filter.h"
#include "modules/search/models/parsed_search_query.h"

namespace velmora {

// The text language of the search box: words, phrases in double quotes, words to exclude with a
// leading "-", and key:value filters on the allowed search keys. Holds no state; never fails:
// whatever is not a filter or an exclusion is text to find.
class SearchQueryParser {
 public:
  static ParsedSearchQuery parse(const QString& text, const QSet<QString>& allowedKeys);

  // The text for a search state: the filters first (a value with a blank in double quotes),
  // then the contained text, then every excluded word with a leading "-". Keys are written as
  // given (callers pass lower-case keys).
  static QString build(const QString& containsText, const std::vector<ParsedSearchFilter>& filters,
                       const QString& notContainsText);

  // The tokens of a text: split at white space outside double quotes. A quote flips the
  // in-quotes state and stays in its token, so an unbalanced quote makes the rest of the text
  // one token.
  static QStringList tokenize(const QString& text);

 private:
  static std::optional<ParsedSearchFilter> tryParseFilterToken(const QString& token,
                                                               const QSet<QString>& allowedKeys);
  static QString stripWrappingQuotes(const QString& value);
};

}  // namespace velmora
