/*
 * Converts a key set between the model and the wire message, field by field. Ids and the category
 * are narrowed to int32 through int32Of, which throws std::out_of_range rather than truncating.
 * The tenant sent is the caller's, and the model's own pfarreiId is not used when sending. Texts
 * cross through toStdString and fromStdString, and the version stamp is written only when the
 * model holds one.
 */
#include "modules/key_management/mappers/key_management_key_mappers.h"

#include "key_management.pb.h"
#include "modules/key_management/mappers/key_management_wire_id.h"

namespace velmora {

key_management::ProtoSchluessel KeyManagementKeyMappers::toProtoSchluessel(const KeyModel& key,
                                                                           int64_t tenantId,
                                                                           bool forceIdZero) {
  key_management::ProtoSchluessel proto;
  // With forceIdZero the id is sent as 0 and is never range-checked; otherwise an id of 3000000000
  // throws "schluesselId out of range: 3000000000".
  proto.set_schluesselid(forceIdZero ? 0 : key_wire::int32Of(key.schluesselId, "schluesselId"));
  proto.set_schluesselhaken(key.schluesselHaken);
  proto.set_schluesselnummer(key.schluesselNummer.toStdString());
  proto.set_schluesselbeschreibung(key.schluesselBeschreibung.toStdString());
  proto.set_txtidtyp(key_wire::int32Of(key.txtIdTyp, "txtIdTyp"));
  proto.set_pfarreiid(key_wire::int32Of(tenantId, "pfarreiId"));
  proto.set_schluesselactiv(key.schluesselActiv);
  proto.set_schluesselanzahl(key.schluesselAnzahl);
  proto.set_schluesselbemerkung(key.schluesselBemerkung.toStdString());
  if (key.ts) proto.set_ts(key.ts->toStdString());
  proto.set_schluesseldelete(key.schluesselDelete);
  return proto;
}

KeyModel KeyManagementKeyMappers::fromProtoSchluessel(const key_management::ProtoSchluessel& proto) {
  KeyModel key;
  key.schluesselId = proto.schluesselid();
  key.schluesselHaken = proto.schluesselhaken();
  key.schluesselNummer = QString::fromStdString(proto.schluesselnummer());
  key.schluesselBeschreibung = QString::fromStdString(proto.schluesselbeschreibung());
  key.txtIdTyp = proto.txtidtyp();
  key.pfarreiId = proto.pfarreiid();
  key.schluesselActiv = proto.schluesselactiv();
  key.schluesselAnzahl = proto.schluesselanzahl();
  key.schluesselBemerkung = QString::fromStdString(proto.schluesselbemerkung());
  // An empty ts on the wire reads as absent, so a model holding an empty but present ts comes back
  // with none.
  if (!proto.ts().empty()) key.ts = QByteArray::fromStdString(proto.ts());
  key.schluesselDelete = proto.schluesseldelete();
  return key;
}

}  // namespace velmora
