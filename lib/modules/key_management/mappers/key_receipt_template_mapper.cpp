/*
 * Converts the tenant's receipt template between the model and the wire. The logo and the optional
 * texts are written only when present and read back as absent when the wire value is empty, so a
 * present but empty value does not survive a round trip. The five show flags are copied
 * unconditionally in both directions. The tenant id is narrowed to int32 and throws
 * std::out_of_range if it does not fit.
 */
#include "modules/key_management/mappers/key_receipt_template_mapper.h"

#include "key_management.pb.h"
#include "modules/key_management/mappers/key_management_wire_id.h"

namespace velmora {

namespace {
// An empty wire string becomes absent, and any other value is read as UTF-8.
std::optional<QString> present(const std::string& value) {
  if (value.empty()) return std::nullopt;
  return QString::fromStdString(value);
}
}  // namespace

key_management::ProtoKeyReceiptTemplate KeyReceiptTemplateMapper::toProto(const KeyReceiptTemplateModel& m) {
  key_management::ProtoKeyReceiptTemplate p;
  p.set_pfarreiid(key_wire::int32Of(m.pfarreiId, "pfarreiId"));
  // Absent parts are not set, so the wire carries the proto default, the empty string, which
  // fromProto turns back into absent.
  if (m.logoBytes) p.set_logobytes(m.logoBytes->toStdString());
  if (m.primaryColor) p.set_primarycolor(m.primaryColor->toStdString());
  if (m.headerText) p.set_headertext(m.headerText->toStdString());
  if (m.footerText) p.set_footertext(m.footerText->toStdString());
  if (m.customTemplateNextcloudPath)
    p.set_customtemplatenextcloudpath(m.customTemplateNextcloudPath->toStdString());
  p.set_showaddress(m.showAddress);
  p.set_showcontact(m.showContact);
  p.set_showdepot(m.showDepot);
  p.set_showbemerkung(m.showBemerkung);
  p.set_showinfo(m.showInfo);
  return p;
}

KeyReceiptTemplateModel KeyReceiptTemplateMapper::fromProto(
    const key_management::ProtoKeyReceiptTemplate& p) {
  KeyReceiptTemplateModel m;
  m.pfarreiId = p.pfarreiid();
  // The logo is raw bytes, so it becomes a QByteArray here instead of going through present().
  if (!p.logobytes().empty()) m.logoBytes = QByteArray::fromStdString(p.logobytes());
  m.primaryColor = present(p.primarycolor());
  m.headerText = present(p.headertext());
  m.footerText = present(p.footertext());
  m.customTemplateNextcloudPath = present(p.customtemplatenextcloudpath());
  m.showAddress = p.showaddress();
  m.showContact = p.showcontact();
  m.showDepot = p.showdepot();
  m.showBemerkung = p.showbemerkung();
  m.showInfo = p.showinfo();
  return m;
}

}  // namespace velmora
