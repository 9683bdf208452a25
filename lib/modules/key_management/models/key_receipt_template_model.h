#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace velmora {

// The tenant's receipt template; an empty wire value is absent here.
struct KeyReceiptTemplateModel {
  int64_t pfarreiId = 0;
  std::optional<QByteArray> logoBytes;
  std::optional<QString> primaryColor;
  std::optional<QString> headerText;
  std::optional<QString> footerText;
  bool showAddress = false;
  bool showContact = false;
  bool showDepot = false;
  bool showBemerkung = false;
  bool showInfo = false;
  std::optional<QString> customTemplateNextcloudPath;

  // A change of an optional part: keep it, or set it (to a value or to absent).
  template <typename T>
  struct Change {
    bool keep = true;
    std::optional<T> value;
    static Change unchanged() { return {}; }
    static Change to(std::optional<T> v) { return {false, std::move(v)}; }
  };
  struct Flags {
    bool showAddress, showContact, showDepot, showBemerkung, showInfo;
  };
  KeyReceiptTemplateModel copyWith(Flags flags, Change<QByteArray> logo = Change<QByteArray>::unchanged(),
                                   Change<QString> color = Change<QString>::unchanged(),
                                   Change<QString> header = Change<QString>::unchanged(),
                                   Change<QString> footer = Change<QString>::unchanged(),
                                   Change<QString> customPath = Change<QString>::unchanged()) const {
    KeyReceiptTemplateModel copy = *this;
    copy.showAddress = flags.showAddress;
    copy.showContact = flags.showContact;
    copy.showDepot = flags.showDepot;
    copy.showBemerkung = flags.showBemerkung;
    copy.showInfo = flags.showInfo;
    if (!logo.keep) copy.logoBytes = logo.value;
    if (!color.keep) copy.primaryColor = color.value;
    if (!header.keep) copy.headerText = header.value;
    if (!footer.keep) copy.footerText = footer.value;
    if (!customPath.keep) copy.customTemplateNextcloudPath = customPath.value;
    return copy;
  }
  bool operator==(const KeyReceiptTemplateModel&) const = default;
};

// A file the backend rendered (PDF or Excel) with the name it suggests (possibly empty).
struct KeyFilePayload {
  QByteArray bytes;
  QString fileName;
  bool operator==(const KeyFilePayload&) const = default;
};

}  // namespace velmora
