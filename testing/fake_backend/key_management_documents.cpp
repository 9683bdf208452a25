// The documents the key-management area renders: the receipt of one distribution as a PDF
// (QPdfWriter, A4, one page) and the lists of distributions as an Excel workbook (libxlsxwriter,
// one sheet per key set with a header row and one row per distribution).
#include <xlsxwriter.h>
#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include "key_management.pb.h"
#include "testing/fake_backend/action_registry.h"
#include "testing/fake_backend/key_management_actions.h"
#include "wire/any_packing.h"

namespace velmora::fake {
namespace key_documents {

using communicator::ProtoQuery;

// Collection names under which context.store keeps the key sets, the distributions and the receipt
// templates of each tenant.
const QString kKeySets = QStringLiteral("keys");
const QString kKeyDistributions = QStringLiteral("keyDistributions");
const QString kReceiptTemplates = QStringLiteral("keyReceiptTemplates");

// A stored instant is either .NET ticks (as the server keeps them) or epoch milliseconds.
QString dateText(qint64 stored) {
  // Zero or negative means no date and gives empty text, which the receipt's line() then skips and
  // the workbook leaves as a blank cell.
  if (stored <= 0) return {};
  constexpr qint64 kEpochTicks = 621355968000000000LL;
  // Values above 10^14 are taken as ticks of 100 ns: the epoch tick count is subtracted and the
  // rest divided by 10000. For example, kEpochTicks + 10000 gives 1 ms. Smaller values are already
  // epoch milliseconds.
  const qint64 ms = stored > 100000000000000LL ? (stored - kEpochTicks) / 10000 : stored;
  // The calendar day is taken in Zurich time, so an instant shortly before midnight UTC can land
  // on the next Swiss day.
  return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone("Europe/Zurich"))
      .date()
      .toString(QStringLiteral("dd.MM.yyyy"));
}

// The instant may be stored as a JSON string, as protobuf JSON writes int64, or as a number. A
// string that is not a number becomes 0, so no date is shown.
qint64 instantOf(const QJsonObject& record, const char* key) {
  const QJsonValue value = record.value(QLatin1String(key));
  return value.isString() ? value.toString().toLongLong() : value.toInteger();
}

QString textOf(const QJsonObject& record, const char* key) {
  return record.value(QLatin1String(key)).toString();
}

// The filter drops parts without any non-space character, so a missing first name gives "Muster"
// rather than " Muster".
QString recipientOf(const QJsonObject& d) {
  return QStringList{textOf(d, "schluesselausgabeVorname"), textOf(d, "schluesselausgabeNachname")}
      .filter(QRegularExpression(QStringLiteral("\\S")))
      .join(QLatin1Char(' '));
}

// A file name part from server data: letters, digits, "-" and "_" only.
QString namePart(const QString& text) {
  QString out;
  // Any Unicode letter or digit and "-" are kept; everything else becomes "_". For example, "Zi.
  // 12/3" becomes "Zi__12_3". The result is cut to 40 characters.
  for (const QChar c : text) out.append(c.isLetterOrNumber() || c == u'-' ? c : QChar(u'_'));
  return out.left(40);
}

// schluesselId is tried before keyId, and a zero id is skipped. Without a match the receipt shows
// no key lines and its file name uses "Schluessel".
std::optional<QJsonObject> keySetOf(const RequestContext& context, const QJsonObject& distribution) {
  for (const char* field : {"schluesselId", "keyId"}) {
    const qint64 id = distribution.value(QLatin1String(field)).toInteger();
    if (id == 0) continue;
    if (auto key = context.store.find(context.tenantId, kKeySets, id, QStringLiteral("schluesselId")))
      return key;
  }
  return std::nullopt;
}

// The template's accent colour: six hexadecimal digits, with or without "#", as the template
// screen stores it; the default blue otherwise.
QColor receiptAccent(const QJsonObject& layout) {
  // Leading and trailing spaces are dropped and a missing "#" is added, so "2E5C8A" and "#2E5C8A"
  // give the same colour.
  QString code = layout.value(QStringLiteral("primaryColor")).toString().trimmed();
  if (!code.startsWith(QLatin1Char('#'))) code.prepend(QLatin1Char('#'));
  const QColor color = QColor::fromString(code);
  // The size check rejects the three-digit form that QColor would accept. For example, "#abc" has
  // size 4 and gives the default blue, and a name like "red" becomes "#red", which is invalid.
  return code.size() == 7 && color.isValid() ? color : QColor(0x2E, 0x5C, 0x8A);
}

// The template's logo (PNG or JPEG bytes, base64 in the stored record); null when none or unreadable.
QImage receiptLogo(const QJsonObject& layout) {
  // With an empty or absent logoBytes nothing is loaded and the image stays null. loadFromData
  // picks the image format from the bytes.
  const QByteArray bytes = QByteArray::fromBase64(layout.value(QStringLiteral("logoBytes")).toString().toLatin1());
  QImage logo;
  if (!bytes.isEmpty()) logo.loadFromData(bytes);
  return logo;
}

QByteArray renderReceipt(const QJsonObject& d, const std::optional<QJsonObject>& key,
                         const QJsonObject& layout) {
  QByteArray bytes;
  // The PDF is written into this in-memory buffer. The inner block destroys the painter and then
  // the writer before bytes is returned, which ends the painting.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    // All drawing coordinates are device pixels at 144 dpi. The A4 width minus 2 × 18 mm margins
    // gives a viewport about 986 px wide.
    writer.setResolution(144);
    writer.setTitle(QStringLiteral("Schlüsselquittung"));
    writer.setCreator(QStringLiteral("Velmora"));
    QPainter painter(&writer);
    const int width = painter.viewport().width();
    const QColor accent = receiptAccent(layout);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(accent);
    const QString header = layout.value(QStringLiteral("headerText")).toString();
    int y = 0;
    // The logo at the top right, the header beside it.
    const QImage logo = receiptLogo(layout);
    int headerWidth = width;
    if (!logo.isNull()) {
      // The logo is fitted into a quarter of the width by 60 px, keeping its aspect. For example,
      // a 400×100 logo on a 986 px page becomes 240×60 (factor 0.6), and the header keeps 986 −
      // 240 − 20 = 726 px.
      const QSize box = logo.size().scaled(QSize(width / 4, 60), Qt::KeepAspectRatio);
      painter.drawImage(QRect(QPoint(width - box.width(), y), box), logo);
      headerWidth = width - box.width() - 20;
    }
    painter.drawText(QRect(0, y, headerWidth, 60), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     header.isEmpty() ? QStringLiteral("Schlüsselquittung") : header);
    y += 80;
    font.setPointSizeF(10.5);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Each call draws one bold label in the left third and its value in the rest, then moves down
    // 34 px. Blank values draw nothing and leave no gap.
    const auto line = [&](const QString& label, const QString& value) {
      if (value.trimmed().isEmpty()) return;
      QFont bold = font;
      bold.setBold(true);
      painter.setFont(bold);
      painter.drawText(QRect(0, y, width / 3, 30), Qt::AlignLeft | Qt::AlignVCenter, label);
      painter.setFont(font);
      painter.drawText(QRect(width / 3, y, width - width / 3, 30), Qt::AlignLeft | Qt::AlignVCenter, value);
      y += 34;
    };
    line(QStringLiteral("Schlüssel"), key ? textOf(*key, "schluesselNummer") : QString());
    line(QStringLiteral("Beschreibung"), key ? textOf(*key, "schluesselBeschreibung") : QString());
    // The salutation and the name are joined and then trimmed, so a missing salutation leaves no
    // leading space.
    line(QStringLiteral("Empfänger"),
         QStringList{textOf(d, "schluesselausgabeAnrede"), recipientOf(d)}.join(QLatin1Char(' ')).trimmed());
    // The show flags use toBool(true): a template without the flag, or no template at all, shows
    // the section. Only showInfo defaults to hidden.
    if (layout.value(QStringLiteral("showAddress")).toBool(true)) {
      line(QStringLiteral("Adresse"), textOf(d, "schluesselausgabeStrasse"));
      // The second address line has an empty label and holds postcode and town. It is skipped when
      // both are blank.
      line(QString(), QStringList{textOf(d, "schluesselausgabePlz"), textOf(d, "schluesselausgabeOrt")}
                          .join(QLatin1Char(' '))
                          .trimmed());
    }
    if (layout.value(QStringLiteral("showContact")).toBool(true)) {
      line(QStringLiteral("E-Mail"), textOf(d, "schluesselausgabeEmail"));
      line(QStringLiteral("Telefon"), textOf(d, "schluesselausgabeTel"));
      line(QStringLiteral("Mobile"), textOf(d, "schluesselausgabeMobile"));
    }
    line(QStringLiteral("Funktion"), textOf(d, "schluesselausgabeFunktion"));
    line(QStringLiteral("Ausgabe"), dateText(instantOf(d, "schluesselausgabeAusgabe")));
    line(QStringLiteral("Rückgabe"), dateText(instantOf(d, "schluesselausgabeZurueck")));
    // The depot text is never blank ("CHF 0.00" without a deposit), so this line is printed
    // whenever showDepot allows it.
    if (layout.value(QStringLiteral("showDepot")).toBool(true))
      line(QStringLiteral("Depot"),
           QStringLiteral("CHF %1").arg(d.value(QStringLiteral("schluesselausgabeDepot")).toDouble(), 0, 'f',
                                        2));
    if (layout.value(QStringLiteral("showBemerkung")).toBool(true))
      line(QStringLiteral("Bemerkung"), textOf(d, "schluesselausgabeBemerkung"));
    if (layout.value(QStringLiteral("showInfo")).toBool(false))
      line(QStringLiteral("Info"), textOf(d, "schluesselausgabeInfo"));
    // Two signature lines follow 80 px below the last line, with an 80 px gap between them in the
    // middle of the page.
    y += 80;
    painter.drawLine(0, y, width / 2 - 40, y);
    painter.drawLine(width / 2 + 40, y, width, y);
    painter.drawText(QRect(0, y + 4, width / 2 - 40, 30), Qt::AlignLeft, QStringLiteral("Ort, Datum"));
    painter.drawText(QRect(width / 2 + 40, y + 4, width / 2 - 40, 30), Qt::AlignLeft,
                     QStringLiteral("Unterschrift Empfänger"));
    const QString footer = layout.value(QStringLiteral("footerText")).toString();
    if (!footer.isEmpty()) {
      painter.setPen(Qt::darkGray);
      // The footer sits in the bottom 60 px of the viewport, whatever height the lines above took.
      painter.drawText(QRect(0, painter.viewport().height() - 60, width, 60),
                       Qt::AlignLeft | Qt::TextWordWrap, footer);
    }
  }
  return bytes;
}

ProtoQuery receipt(const RequestContext& context, const ProtoQuery& request) {
  key_management::ProtoKeyReceiptRequest asked;
  // A request without data, or with data of another message type, is rejected as a validation
  // failure.
  if (!request.has_data() || !proto::tryUnpackInto(request.data(), &asked))
    return reply::error(request, communicator::VALIDATION_FAILED, "expected ProtoKeyReceiptRequest");
  // A distribution id of 0 is reported as not found without looking in the store.
  const auto distribution =
      asked.schluesselausgabeid() == 0
          ? std::nullopt
          : context.store.find(context.tenantId, kKeyDistributions, asked.schluesselausgabeid(),
                               QStringLiteral("schluesselausgabeId"));
  if (!distribution) return reply::error(request, communicator::DATA_NOT_FOUND, "distribution not found");
  const auto key = keySetOf(context, *distribution);
  // The template is found by matching the tenant id against pfarreiId. Without one, the empty
  // object makes every layout choice fall back to its default.
  const QJsonObject layout =
      context.store.find(context.tenantId, kReceiptTemplates, context.tenantId, QStringLiteral("pfarreiId"))
          .value_or(QJsonObject());
  key_management::ProtoKeyPdfResponse answer;
  const QByteArray pdf = renderReceipt(*distribution, key, layout);
  answer.set_pdfbytes(pdf.constData(), static_cast<size_t>(pdf.size()));
  // For example, key set "A-12" and last name "Müller" give "Quittung_A-12_Müller.pdf". An empty
  // last name gives "Quittung_A-12_.pdf".
  const QString name =
      QStringLiteral("Quittung_%1_%2.pdf")
          .arg(namePart(key ? textOf(*key, "schluesselNummer") : QStringLiteral("Schluessel")),
               namePart(textOf(*distribution, "schluesselausgabeNachname")));
  answer.set_suggestedfilename(name.toStdString());
  return reply::item(request, answer);
}

// A sheet name Excel accepts: no []:*?/\, at most 31 characters, unique in the workbook.
QString sheetName(const QString& wanted, QSet<QString>& taken) {
  QString name;
  // The forbidden characters are removed rather than replaced, so "A/1" becomes "A1".
  for (const QChar c : wanted)
    if (!QStringLiteral("[]:*?/\\").contains(c)) name.append(c);
  name = name.trimmed().left(31);
  if (name.isEmpty()) name = QStringLiteral("Schlüssel");
  QString unique = name;
  // The check is case-insensitive because taken holds lower-cased names. If "a1" is already taken,
  // "A1" becomes "A1 (2)", then "A1 (3)" and so on.
  for (int n = 2; taken.contains(unique.toLower()); ++n)
    unique = name.left(27) + QStringLiteral(" (%1)").arg(n);
  taken.insert(unique.toLower());
  return unique;
}

std::optional<QByteArray> renderList(const std::vector<QJsonObject>& keys, const QJsonArray& distributions,
                                     bool includeInactive) {
  // libxlsxwriter writes to a file path, so the workbook goes into a temporary directory. The
  // directory is removed on return, after the bytes have been read.
  QTemporaryDir dir;
  if (!dir.isValid()) return std::nullopt;
  const QByteArray path = dir.filePath(QStringLiteral("list.xlsx")).toLocal8Bit();
  lxw_workbook* workbook = workbook_new(path.constData());
  if (!workbook) return std::nullopt;
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  const char* headers[] = {"Laufnummer", "Empfänger", "Funktion", "Strasse",  "PLZ",   "Ort",
                           "E-Mail",     "Telefon",   "Ausgabe",  "Rückgabe", "Depot", "Bemerkung"};
  QSet<QString> taken;
  for (const QJsonObject& key : keys) {
    const QByteArray name = sheetName(textOf(key, "schluesselNummer"), taken).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.constData());
    // Row 0 of each sheet gets the twelve bold headers, and all twelve columns are set 16 wide.
    for (lxw_col_t col = 0; col < std::size(headers); ++col)
      worksheet_write_string(sheet, 0, col, headers[col], bold);
    worksheet_set_column(sheet, 0, std::size(headers) - 1, 16, nullptr);
    lxw_row_t row = 1;
    const qint64 keyId = key.value(QStringLiteral("schluesselId")).toInteger();
    for (const QJsonValue& value : distributions) {
      const QJsonObject d = value.toObject();
      // A distribution belongs to the sheet when either its schluesselId or its keyId equals the
      // key set's id.
      if (d.value(QStringLiteral("schluesselId")).toInteger() != keyId &&
          d.value(QStringLiteral("keyId")).toInteger() != keyId)
        continue;
      const bool returned = instantOf(d, "schluesselausgabeZurueck") > 0;
      // Returned distributions, those with a return date, are left out unless inactive ones are
      // asked for.
      if (returned && !includeInactive) continue;
      // The cells follow the header order. Index 10 (Depot) is an empty placeholder that the loop
      // below writes as a number.
      const QString cells[] = {
          QString::number(d.value(QStringLiteral("schluesselausgabeLaufnummer")).toInt()),
          recipientOf(d),
          textOf(d, "schluesselausgabeFunktion"),
          textOf(d, "schluesselausgabeStrasse"),
          textOf(d, "schluesselausgabePlz"),
          textOf(d, "schluesselausgabeOrt"),
          textOf(d, "schluesselausgabeEmail"),
          textOf(d, "schluesselausgabeTel"),
          dateText(instantOf(d, "schluesselausgabeAusgabe")),
          dateText(instantOf(d, "schluesselausgabeZurueck")),
          QString(),
          textOf(d, "schluesselausgabeBemerkung")};
      for (lxw_col_t col = 0; col < std::size(cells); ++col) {
        // The deposit is always written as a number, 0 when absent, so it can be summed in Excel.
        // Empty text cells are left unwritten.
        if (col == 10) {
          worksheet_write_number(sheet, row, col,
                                 d.value(QStringLiteral("schluesselausgabeDepot")).toDouble(), nullptr);
        } else if (!cells[col].isEmpty()) {
          worksheet_write_string(sheet, row, col, cells[col].toUtf8().constData(), nullptr);
        }
      }
      // The row only advances for written distributions, so each sheet's rows are contiguous below
      // the header.
      ++row;
    }
  }
  // workbook_close writes the file and frees the workbook. Any error, like the earlier failures,
  // yields nullopt.
  if (workbook_close(workbook) != LXW_NO_ERROR) return std::nullopt;
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

ProtoQuery list(const RequestContext& context, const ProtoQuery& request) {
  key_management::ProtoKeyListPdfRequest asked;
  if (!request.has_data() || !proto::tryUnpackInto(request.data(), &asked))
    return reply::error(request, communicator::VALIDATION_FAILED, "expected ProtoKeyListPdfRequest");
  std::vector<QJsonObject> keys;
  for (const QJsonValue& value : context.store.records(context.tenantId, kKeySets)) {
    const QJsonObject key = value.toObject();
    // A given schluesselId selects exactly that key set, whether active or not.
    if (asked.schluesselid() != 0 &&
        key.value(QStringLiteral("schluesselId")).toInteger() != asked.schluesselid())
      continue;
    // Without an id, key sets whose schluesselActiv is not 1 are dropped unless includeInactive is
    // set.
    if (asked.schluesselid() == 0 && !asked.includeinactive() &&
        key.value(QStringLiteral("schluesselActiv")).toInt() != 1)
      continue;
    keys.push_back(key);
  }
  if (keys.empty()) return reply::error(request, communicator::DATA_NOT_FOUND, "key set not found");
  // The sort compares UTF-16 code units, so "10" comes before "9". Being stable, it keeps store
  // order for equal numbers, and this order becomes the sheet order.
  std::stable_sort(keys.begin(), keys.end(), [](const QJsonObject& a, const QJsonObject& b) {
    return textOf(a, "schluesselNummer") < textOf(b, "schluesselNummer");
  });
  const auto workbook =
      renderList(keys, context.store.records(context.tenantId, kKeyDistributions), asked.includeinactive());
  if (!workbook)
    return reply::error(request, communicator::SYSTEM_INTERNAL_ERROR, "the workbook could not be written");
  key_management::ProtoKeyPdfResponse answer;
  // The workbook bytes travel in the pdfbytes field of the same response type the receipt uses.
  answer.set_pdfbytes(workbook->constData(), static_cast<size_t>(workbook->size()));
  // The file name carries the key-set number only when a single key set was asked for.
  const QString name = asked.schluesselid() != 0
                           ? QStringLiteral("Schluesselausgaben_%1.xlsx")
                                 .arg(namePart(textOf(keys.front(), "schluesselNummer")))
                           : QStringLiteral("Schluesselausgaben.xlsx");
  answer.set_suggestedfilename(name.toStdString());
  return reply::item(request, answer);
}

}  // namespace key_documents

void registerKeyManagementDocumentActions(ActionRegistry& registry) {
  // Each handler wraps its single reply, error or item, in a one-element vector.
  registry.onQuery(communicator::KEY_QUERY_RECEIPT_AUSGABE,
                   [](const RequestContext& c, const communicator::ProtoQuery& r) {
                     return std::vector<communicator::ProtoQuery>{key_documents::receipt(c, r)};
                   });
  registry.onQuery(communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL,
                   [](const RequestContext& c, const communicator::ProtoQuery& r) {
                     return std::vector<communicator::ProtoQuery>{key_documents::list(c, r)};
                   });
}

}  // namespace velmora::fake
