/*
 * Converts the master-data protobuf messages into the application's records and, for texts and
 * search-field choices, back again. Reading keeps field presence, so an optional message field
 * that was not set stays empty in the record instead of becoming 0 or "". Writing narrows each
 * 64-bit id and number to the message's 32-bit field through a checked conversion that throws
 * std::out_of_range. A conversion therefore yields either a complete message or none.
 */
#include "core/mappers/core_mappers.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace velmora {

namespace {

// The range is checked before the cast, so 2147483648 for "id" throws with the message "id out of
// range: 2147483648" instead of wrapping to a negative number.
int32_t toInt32(int64_t value, const char* field) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    throw std::out_of_range(std::string(field) + " out of range: " + std::to_string(value));
  }
  return static_cast<int32_t>(value);
}

// Keeps absent and empty apart: an unset field gives nullopt, while a set but empty field gives
// "".
std::optional<QString> text(bool present, const std::string& value) {
  if (!present) return std::nullopt;
  return QString::fromStdString(value);
}

}  // namespace

TxtModel CoreMappers::mapProtoToTxt(const core::ProtoTxt& proto) {
  TxtModel model;
  model.id = proto.id();
  model.langId = proto.langid();
  model.ident = proto.ident();
  model.txtName = QString::fromStdString(proto.txtname());
  // Presence is read through the has_ accessors, because the plain getters alone would give "" for
  // unset strings.
  model.txtSys = text(proto.has_txtsys(), proto.txtsys());
  model.txtShortTerm = text(proto.has_txtshortterm(), proto.txtshortterm());
  model.txtArt = text(proto.has_txtart(), proto.txtart());
  model.txtIcon = text(proto.has_txticon(), proto.txticon());
  // Numeric and flag fields are assigned only when present; otherwise the record's optional stays
  // empty.
  if (proto.has_txtsort()) model.txtSort = proto.txtsort();
  if (proto.has_txtcode()) model.txtCode = proto.txtcode();
  if (proto.has_txttenantid()) model.txtTenantId = proto.txttenantid();
  model.txtGui = text(proto.has_txtgui(), proto.txtgui());
  model.txtPlz2 = text(proto.has_txtplz2(), proto.txtplz2());
  if (proto.has_txtdel()) model.txtDel = proto.txtdel();
  return model;
}

core::ProtoTxt CoreMappers::mapTxtToProto(const TxtModel& model) {
  core::ProtoTxt proto;
  // Each checked conversion may throw, and the partly filled message is then discarded with the
  // exception.
  proto.set_id(toInt32(model.id, "id"));
  proto.set_langid(toInt32(model.langId, "langId"));
  proto.set_ident(toInt32(model.ident, "ident"));
  proto.set_txtname(model.txtName.toStdString());
  // Only engaged optionals are written, so fields left empty in the record stay unset in the
  // message.
  if (model.txtSys) proto.set_txtsys(model.txtSys->toStdString());
  if (model.txtShortTerm) proto.set_txtshortterm(model.txtShortTerm->toStdString());
  if (model.txtArt) proto.set_txtart(model.txtArt->toStdString());
  if (model.txtIcon) proto.set_txticon(model.txtIcon->toStdString());
  if (model.txtSort) proto.set_txtsort(toInt32(*model.txtSort, "txtSort"));
  if (model.txtCode) proto.set_txtcode(toInt32(*model.txtCode, "txtCode"));
  if (model.txtTenantId) proto.set_txttenantid(toInt32(*model.txtTenantId, "txtTenantId"));
  if (model.txtGui) proto.set_txtgui(model.txtGui->toStdString());
  if (model.txtPlz2) proto.set_txtplz2(model.txtPlz2->toStdString());
  if (model.txtDel) proto.set_txtdel(*model.txtDel);
  return proto;
}

FieldModel CoreMappers::mapField(const core::ProtoField& proto) {
  // Aggregate initialisation is positional, so the arguments must follow FieldModel's member order
  // (id, fieldSys, fieldLabel, and so on).
  return FieldModel{proto.id(),
                    QString::fromStdString(proto.fieldsys()),
                    QString::fromStdString(proto.fieldlabel()),
                    QString::fromStdString(proto.fieldtypename()),
                    QString::fromStdString(proto.fieldsearchkeylabel()),
                    QString::fromStdString(proto.fieldmodulsysname()),
                    proto.fieldsearchable()};
}

ViewFieldModel CoreMappers::mapViewField(const core::ProtoViewField& proto) {
  // This is positional too, in ViewFieldModel's member order from id to isHh.
  return ViewFieldModel{proto.id(),      proto.fieldid(),    proto.viewconfid(),
                        proto.row(),     proto.rowspan(),    proto.column(),
                        proto.columnspan(), QString::fromStdString(proto.viewfieldconf()), proto.ishh()};
}

FieldConfSearchModel CoreMappers::mapFieldConfSearch(const core::ProtoFieldConfSearch& proto) {
  return FieldConfSearchModel{proto.id(), proto.userid(), proto.fieldid()};
}

core::ProtoFieldConfSearch CoreMappers::mapFieldConfSearchToProto(const FieldConfSearchModel& model) {
  core::ProtoFieldConfSearch proto;
  // Uses the same checked narrowing as for texts, so an id above the 32-bit range throws.
  proto.set_id(toInt32(model.id, "id"));
  proto.set_userid(toInt32(model.userId, "userId"));
  proto.set_fieldid(toInt32(model.fieldId, "fieldId"));
  return proto;
}

}  // namespace velmora
