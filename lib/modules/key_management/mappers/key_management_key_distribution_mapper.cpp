/*
 * Maps a key distribution between the client model and its protobuf message in both directions. On
 * the way out, ids pass through key_wire::int32Of and dates through toWireAsReceived, so a date
 * the server sent that the client cannot reproduce goes back unchanged. On the way in, dates are
 * clamped to the range the client shows, and each raw wire value is kept beside them when needed.
 * At most one warning is logged per record.
 */
#include "modules/key_management/mappers/key_management_key_distribution_mapper.h"

#include "core/logging/app_logger.h"
#include "key_management.pb.h"
#include "modules/key_management/data/key_management_ticks.h"
#include "modules/key_management/mappers/key_management_wire_id.h"

namespace velmora {

namespace {
std::string utf8(const QString& text) {
  return text.toStdString();
}
QString fromStd(const std::string& value) {
  return QString::fromStdString(value);
}
}  // namespace

key_management::ProtoSchluesselausgabe KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(
    const KeyDistribution& d, int64_t tenantId, bool forceIdZero) {
  key_management::ProtoSchluesselausgabe p;
  // forceIdZero sends id 0 whatever the model holds; addDistribution passes true for a new record.
  p.set_schluesselausgabeid(forceIdZero ? 0
                                        : key_wire::int32Of(d.schluesselausgabeId, "schluesselausgabeId"));
  // The tenant argument, not d.pfarreiId, is written, so the record goes under the tenant the call
  // is for.
  p.set_pfarreiid(key_wire::int32Of(tenantId, "pfarreiId"));
  p.set_keyid(key_wire::int32Of(d.keyId, "keyId"));
  p.set_schluesselid(key_wire::int32Of(d.schluesselId, "schluesselId"));
  p.set_schluesselausgabelaufnummer(d.schluesselausgabeLaufnummer);
  p.set_schluesselausgabeelolegic(utf8(d.schluesselausgabeElolegic));
  p.set_schluesselausgabeelostar(utf8(d.schluesselausgabeElostar));
  p.set_schluesselausgabefunktion(utf8(d.schluesselausgabeFunktion));
  p.set_txtidbenutzungsart(key_wire::int32Of(d.txtIdBenutzungsart, "txtIdBenutzungsart"));
  p.set_schluesselausgabedepot(d.schluesselausgabeDepot);
  // If the date is still the one read, the exact received ticks go back. For example, a received
  // value clamped to kEarliestMs still equals the model's date, so the original out-of-range value
  // is sent instead of toWire(kEarliestMs), which would be 0.
  p.set_schluesselausgabeausgabe(key_ticks::toWireAsReceived(d.schluesselausgabeAusgabe, d.ausgabeAsReceived));
  p.set_schluesselausgabezurueck(key_ticks::toWireAsReceived(d.schluesselausgabeZurueck, d.zurueckAsReceived));
  p.set_schluesselausgabebemerkung(utf8(d.schluesselausgabeBemerkung));
  p.set_schluesselausgabeanrede(utf8(d.schluesselausgabeAnrede));
  p.set_schluesselausgabevorname(utf8(d.schluesselausgabeVorname));
  p.set_schluesselausgabenachname(utf8(d.schluesselausgabeNachname));
  p.set_schluesselausgabestrasse(utf8(d.schluesselausgabeStrasse));
  p.set_schluesselausgabeplz(utf8(d.schluesselausgabePlz));
  p.set_schluesselausgabeort(utf8(d.schluesselausgabeOrt));
  p.set_schluesselausgabeemail(utf8(d.schluesselausgabeEmail));
  p.set_schluesselausgabemobile(utf8(d.schluesselausgabeMobile));
  p.set_schluesselausgabetel(utf8(d.schluesselausgabeTel));
  // ts is set only when the model has one, so the field otherwise stays empty; reading treats an
  // empty ts as none.
  if (d.ts) p.set_ts(d.ts->toStdString());
  p.set_schluesselausgabedelete(d.schluesselausgabeDelete);
  p.set_schluesselausgabeinfo(utf8(d.schluesselausgabeInfo));
  return p;
}

KeyDistribution KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe(
    const key_management::ProtoSchluesselausgabe& p) {
  KeyDistribution d;
  d.schluesselausgabeId = p.schluesselausgabeid();
  d.pfarreiId = p.pfarreiid();
  d.keyId = p.keyid();
  d.schluesselId = p.schluesselid();
  d.schluesselausgabeLaufnummer = p.schluesselausgabelaufnummer();
  d.schluesselausgabeElolegic = fromStd(p.schluesselausgabeelolegic());
  d.schluesselausgabeElostar = fromStd(p.schluesselausgabeelostar());
  d.schluesselausgabeFunktion = fromStd(p.schluesselausgabefunktion());
  d.txtIdBenutzungsart = p.txtidbenutzungsart();
  d.schluesselausgabeDepot = p.schluesselausgabedepot();
  // A date outside what a date can mean is held to the nearest one it can, and the record shows
  // with the others; the log names it once.
  bool clamped = false;
  // Both calls write the same flag and neither resets it, so it ends true if either date or both
  // were out of range.
  d.schluesselausgabeAusgabe = key_ticks::fromWireClamped(p.schluesselausgabeausgabe(), clamped);
  d.schluesselausgabeZurueck = key_ticks::fromWireClamped(p.schluesselausgabezurueck(), clamped);
  // Taken from the raw wire values, not the clamped ones, so toProtoSchluesselausgabe can send the
  // original back; a value that round-trips stays nullopt.
  d.ausgabeAsReceived = key_ticks::keptWireValue(p.schluesselausgabeausgabe());
  d.zurueckAsReceived = key_ticks::keptWireValue(p.schluesselausgabezurueck());
  if (clamped) {
    AppLogger::warning(
        QStringLiteral("Schlüsselausgabe mit Datum außerhalb des darstellbaren Bereichs: Datum angepasst"),
        {.data = {{QStringLiteral("schluesselausgabeId"), QVariant::fromValue<qint64>(p.schluesselausgabeid())},
                  {QStringLiteral("schluesselausgabeAusgabe"),
                   QString::number(p.schluesselausgabeausgabe())},
                  {QStringLiteral("schluesselausgabeZurueck"),
                   QString::number(p.schluesselausgabezurueck())}},
         .source = QStringLiteral("KeyManagementKeyDistributionMapper")});
  }
  d.schluesselausgabeBemerkung = fromStd(p.schluesselausgabebemerkung());
  d.schluesselausgabeAnrede = fromStd(p.schluesselausgabeanrede());
  d.schluesselausgabeVorname = fromStd(p.schluesselausgabevorname());
  d.schluesselausgabeNachname = fromStd(p.schluesselausgabenachname());
  d.schluesselausgabeStrasse = fromStd(p.schluesselausgabestrasse());
  d.schluesselausgabePlz = fromStd(p.schluesselausgabeplz());
  d.schluesselausgabeOrt = fromStd(p.schluesselausgabeort());
  d.schluesselausgabeEmail = fromStd(p.schluesselausgabeemail());
  d.schluesselausgabeMobile = fromStd(p.schluesselausgabemobile());
  d.schluesselausgabeTel = fromStd(p.schluesselausgabetel());
  // An empty ts string becomes no timestamp rather than an empty byte array.
  if (!p.ts().empty()) d.ts = QByteArray::fromStdString(p.ts());
  d.schluesselausgabeDelete = p.schluesselausgabedelete();
  d.schluesselausgabeInfo = fromStd(p.schluesselausgabeinfo());
  return d;
}

}  // namespace velmora
