#pragma once

#include <QRect>
#include <QString>

#include "core/results/result_model.h"

class QPainter;
class QWidget;

namespace velmora {

struct AppLocalizations;

// The tiles of the search hits, painted (every list of hits uses them through
// ResultTileBuilder::setPainter): a person with the birth date, an appointment with its day and
// times, a document with its file name; any other hit its title. All have the list's uniform
// height; every text is plain and elided to its line.
class SearchResultTiles {
 public:
  // Makes these the tiles of every result list.
  static void install();
  static void paint(QPainter* painter, const QRect& rect, const ResultModel& item, bool selected,
                    const QWidget* context);

  // The second line of a person: the birth date in the language's short numeric form
  // (de "3.4.1980", en "4/3/1980", fr "03/04/1980", it "3/4/1980"), empty without one.
  static QString personSubtitle(const ResultModel& item, const AppLocalizations* l10n);
  // The second line of an appointment: "d. MMM HH:mm – HH:mm" from its start and end in the
  // application zone (without an end, the start alone). A hit that carries no appointment has
  // them read back from its text; when they cannot be read, the two texts joined by " - ".
  static QString appointmentSubtitle(const ResultModel& item, const AppLocalizations* l10n);
  // The name of a document with its ending appended after a "." unless the name ends with it
  // (any letter case): the ending, else the type, trimmed. A name longer than a tile shows
  // (kShownServerTextLimit) is cut to that length before the ending.
  static QString documentTitle(const ResultModel& item);
};

}  // namespace velmora
