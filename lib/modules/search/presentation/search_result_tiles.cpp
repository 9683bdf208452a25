/*
 * Paints each search hit as one tile row and installs that painter into ResultTileBuilder, so
 * every result list draws hits this way. paint picks the leading icon and both text lines by the
 * hit's category and reads the concrete model through dynamic_cast; a hit whose model is not the
 * expected subclass gets a reduced form built from its plain fields. Month names and date patterns
 * come from the localizations reached through the widget's provider container, with German used
 * whenever none can be read. paintTile draws the selection background and the icon, then hands the
 * remaining area to ResultTileBuilder::paintTexts.
 */
#include "modules/search/presentation/search_result_tiles.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include "core/providers/app_localizations_provider.h"
#include "core/results/presentation/result_tile_builder.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "modules/documents/models/result_document_model.h"
#include "modules/documents/presentation/widgets/file_type_icon.h"
#include "modules/events/models/result_appointment_model.h"
#include "modules/members/models/result_person_model.h"
#include "platform/state/consumer_binding.h"
#include "platform/state/provider_container.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {
namespace {

// Code points of the icon font, drawn through AppIcons::paint for person and event tiles; document
// tiles use a pixmap instead.
constexpr std::uint32_t kPersonIcon = 0xE491;
constexpr std::uint32_t kEventIcon = 0xE23E;
// Edge length in logical pixels of every tile icon; it also centers the icon vertically, while the
// font glyph is drawn at size 20 inside this square.
constexpr int kIconSize = 22;

// The icon of a document hit's type: its ending, else its type.
QPixmap documentIcon(const ResultModel& item, const QWidget* context) {
  // A hit that is not a ResultDocumentModel keeps ending empty, so FileTypeIcon receives an empty
  // string.
  const auto* document = dynamic_cast<const ResultDocumentModel*>(&item);
  QString ending;
  if (document) {
    ending = document->model().ending.value_or(QString()).trimmed();
    if (ending.isEmpty()) ending = document->model().type.value_or(QString()).trimmed();
  }
  // Without a widget the ratio 1.0 is used; otherwise the pixmap is rendered for the pixel ratio
  // of the widget being painted.
  return FileTypeIcon::pixmap(ending, kIconSize, context ? context->devicePixelRatioF() : 1.0);
}

// Returns null instead of throwing when there is no widget, no container reachable from it, or
// reading the localizations provider throws; every caller then falls back to German.
const AppLocalizations* localizationsOf(const QWidget* context) {
  platform::ProviderContainer* container = context ? platform::providerContainerOf(context) : nullptr;
  if (!container) return nullptr;
  try {
    return container->read(appLocalizationsProvider);
  } catch (...) {
    return nullptr;
  }
}

// Maps the app language to a full locale for month names: French and Italian use the Swiss
// variants and English the US one, while German or a missing table falls through to de-CH.
QLocale localeOf(const AppLocalizations* l10n) {
  switch (l10n ? languageOf(*l10n) : AppLanguage::de) {
    case AppLanguage::en:
      return QLocale(QLocale::English, QLocale::UnitedStates);
    case AppLanguage::fr:
      return QLocale(QLocale::French, QLocale::Switzerland);
    case AppLanguage::it:
      return QLocale(QLocale::Italian, QLocale::Switzerland);
    case AppLanguage::de:
      break;
  }
  return QLocale(QLocale::German, QLocale::Switzerland);
}

// Overload taking a possibly null table; the qualified call selects the AppLanguage version, with
// German for null.
QString numericDatePattern(const AppLocalizations* l10n) {
  return velmora::numericDatePattern(l10n ? languageOf(*l10n) : AppLanguage::de);
}

// A leading element of a tile: a glyph of the icon font, or a picture (a document's type).
struct TileIcon {
  // When glyph is set it wins over picture; an empty TileIcon (no glyph, null picture) leaves the
  // text area without an indent.
  std::optional<std::uint32_t> glyph;
  QPixmap picture;
};

// The selection is painted first, so the icon and texts lie on top of it. For a 300×48 rect at the
// origin, the area spans x 12..287 and y 6..41, the 22-pixel icon sits at x 12..33 and y 13..34,
// and the text starts at x 43.
void paintTile(QPainter* painter, const QRect& rect, const TileIcon& icon, const QString& title,
               const QString& subtitle, bool selected, const QWidget* context) {
  const auto& colors = currentTheme().colorScheme;
  painter->setRenderHint(QPainter::Antialiasing);
  if (selected) {
    QPainterPath path;
    // The highlight is inset 4 px left and right and 2 px top and bottom, with 8 px corners, so it
    // does not touch the row's edges.
    path.addRoundedRect(QRectF(rect).adjusted(4, 2, -4, -2), 8, 8);
    painter->fillPath(path, colors.primaryContainer);
  }
  QRect area = rect.adjusted(12, 6, -12, -6);
  if (icon.glyph || !icon.picture.isNull()) {
    const QRect iconRect(area.left(), area.top() + (area.height() - kIconSize) / 2, kIconSize, kIconSize);
    // A selected glyph takes the on-container color so that it stays readable on the
    // primary-container fill.
    if (icon.glyph)
      AppIcons::paint(*painter, iconRect, *icon.glyph, selected ? colors.onPrimaryContainer : colors.primary, 20);
    else
      painter->drawPixmap(iconRect, icon.picture);
    area.setLeft(iconRect.right() + 10);
  }
  ResultTileBuilder::paintTexts(painter, area, title, subtitle, selected, context, colors.onSurface);
}

}  // namespace

// Hands ResultTileBuilder a pointer to the static paint, so no instance of these tiles is needed.
void SearchResultTiles::install() {
  ResultTileBuilder::setPainter(&SearchResultTiles::paint);
}

QString SearchResultTiles::personSubtitle(const ResultModel& item, const AppLocalizations* l10n) {
  const auto* person = dynamic_cast<const ResultPersonModel*>(&item);
  // Only the date part is formatted, with the pattern of the table's language (German when l10n is
  // null).
  if (!person || !person->model.birthDate) return QString();
  return person->model.birthDate->date().toString(numericDatePattern(l10n));
}

QString SearchResultTiles::appointmentSubtitle(const ResultModel& item, const AppLocalizations* l10n) {
  std::optional<ZoneTime> start;
  std::optional<ZoneTime> end;
  // Starts as the whole subtitle: an appointment model without a start date returns that subtitle
  // followed by " - " and an empty end.
  QString startText = item.subtitle;
  QString endText;
  if (const auto* appointment = dynamic_cast<const ResultAppointmentModel*>(&item)) {
    // The hit's own instants: their text form has no room for every year the wire carries (the
    // year 0, five-digit years), so it is not read back.
    start = appointment->model.startDate;
    end = appointment->model.endDate;
  } else {
    // Other hits carry both times as one text "start - end", so "A - B" splits into "A" and "B",
    // because split + 3 skips the separator. Without a separator, the whole text is the start and
    // the end stays empty.
    const qsizetype split = item.subtitle.indexOf(QStringLiteral(" - "));
    startText = split < 0 ? item.subtitle : item.subtitle.left(split);
    endText = split < 0 ? QString() : item.subtitle.mid(split + 3);
    start = AppTime::tryParse(startText);
    end = AppTime::tryParse(endText);
  }
  // When the start cannot be parsed, the texts are joined again; a subtitle without a separator
  // thus ends up with " - " appended.
  if (!start) return startText + QStringLiteral(" - ") + endText;
  // Day and month from the wall-clock fields: a QDate knows no year 0, and the day and month
  // need no year.
  const QLocale locale = localeOf(l10n);
  // Only the hour and minute reach the QTime, so seconds are dropped.
  const auto clock = [](const ZoneTime& time) {
    return QTime(time.hour(), time.minute()).toString(QStringLiteral("HH:mm"));
  };
  // A start on 5 March at 09:30 with an end at 11:00 and an English table gives "5. Mar 09:30 –
  // 11:00"; the day is not zero-padded.
  QString text = QString::number(start->day()) + QStringLiteral(". ") +
                 locale.monthName(start->month(), QLocale::ShortFormat) + QLatin1Char(' ') + clock(*start);
  // The end shows only its clock time, even when it falls on another day; the en dash differs from
  // the hyphen separator parsed above.
  if (end) text += QString::fromUtf8(" – ") + clock(*end);
  return text;
}

QString SearchResultTiles::documentTitle(const ResultModel& item) {
  const auto* document = dynamic_cast<const ResultDocumentModel*>(&item);
  if (!document) return item.title;
  // Same ending-then-type choice as documentIcon.
  QString ending = document->model().ending.value_or(QString()).trimmed();
  if (ending.isEmpty()) ending = document->model().type.value_or(QString()).trimmed();
  if (ending.isEmpty()) return item.title;
  const QString withDot = QLatin1Char('.') + ending;
  // The comparison ignores case, so "Report.PDF" with the ending "pdf" stays unchanged.
  if (item.title.endsWith(withDot, Qt::CaseInsensitive)) return item.title;
  // A title longer than a tile shows is cut before the ending anyway: only its shown part is
  // copied, not a megabyte a server may send.
  if (item.title.size() > kShownServerTextLimit) return item.title.left(kShownServerTextLimit) + withDot;
  return item.title + withDot;
}

void SearchResultTiles::paint(QPainter* painter, const QRect& rect, const ResultModel& item, bool selected,
                              const QWidget* context) {
  // Read once per paint through the widget's container; may be null.
  const AppLocalizations* l10n = localizationsOf(context);
  switch (item.category) {
    case SearchCategory::persons:
      paintTile(painter, rect, {kPersonIcon, {}}, item.title, personSubtitle(item, l10n), selected, context);
      return;
    case SearchCategory::events:
      paintTile(painter, rect, {kEventIcon, {}}, item.title, appointmentSubtitle(item, l10n), selected, context);
      return;
    case SearchCategory::documents:
      paintTile(painter, rect, {std::nullopt, documentIcon(item, context)}, documentTitle(item), item.subtitle,
                selected, context);
      return;
    case SearchCategory::all:
      break;
  }
  // Reached for SearchCategory::all and for any value the switch does not name: no icon and no
  // subtitle.
  paintTile(painter, rect, {}, item.title, QString(), selected, context);
}

}  // namespace velmora
