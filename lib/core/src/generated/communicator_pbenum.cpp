/*
 * Turns the numeric values of the communicator enumerations, as read from the wire, into text for
 * logs and into checked enum values. Each name function first checks the number with the generated
 * _IsValid and only then asks for the generated _Name; an unknown number becomes its decimal text.
 * Each ValueOf function returns nullopt instead of casting an unknown number. serviceName copies
 * the wire name of a CommunicatorService into a QString.
 */
#include "core/src/generated/communicator_pbenum.h"

#include <string>

#include "communicator.pb.h"

namespace velmora::proto {

namespace {

// A valid number whose generated name comes back empty is still logged as its digits; for example,
// 7 gives "7".
QString nameOrNumber(const std::string& name, int value) {
  return name.empty() ? QString::number(value) : QString::fromStdString(name);
}

}  // namespace

QString serviceName(CommunicatorService service) {
  const std::string_view name = serviceWireName(service);
  // The string_view need not be null-terminated, so the size is passed explicitly.
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString actionName(int action) {
  // The check comes before the cast, so only catalogued numbers are ever converted to the enum
  // type. An unlisted number such as 99999 comes back as "99999".
  if (!communicator::ProtoAction_IsValid(action)) return QString::number(action);
  return nameOrNumber(communicator::ProtoAction_Name(static_cast<communicator::ProtoAction>(action)), action);
}

QString operationName(int operation) {
  if (!communicator::ProtoOperation_IsValid(operation)) return QString::number(operation);
  return nameOrNumber(communicator::ProtoOperation_Name(static_cast<communicator::ProtoOperation>(operation)),
                      operation);
}

QString errorCodeName(int code) {
  if (!communicator::ProtoErrorCode_IsValid(code)) return QString::number(code);
  return nameOrNumber(communicator::ProtoErrorCode_Name(static_cast<communicator::ProtoErrorCode>(code)),
                      code);
}

QString systemActionName(int systemAction) {
  if (!communicator::ProtoSystemAction_IsValid(systemAction)) return QString::number(systemAction);
  return nameOrNumber(
      communicator::ProtoSystemAction_Name(static_cast<communicator::ProtoSystemAction>(systemAction)),
      systemAction);
}

// Converts the number to the enum type only after _IsValid accepts it, so callers never get an
// enum value outside the catalogue.
std::optional<communicator::ProtoAction> actionValueOf(int value) {
  if (!communicator::ProtoAction_IsValid(value)) return std::nullopt;
  return static_cast<communicator::ProtoAction>(value);
}

std::optional<communicator::ProtoOperation> operationValueOf(int value) {
  if (!communicator::ProtoOperation_IsValid(value)) return std::nullopt;
  return static_cast<communicator::ProtoOperation>(value);
}

std::optional<communicator::ProtoErrorCode> errorCodeValueOf(int value) {
  if (!communicator::ProtoErrorCode_IsValid(value)) return std::nullopt;
  return static_cast<communicator::ProtoErrorCode>(value);
}

std::optional<communicator::ProtoSystemAction> systemActionValueOf(int value) {
  if (!communicator::ProtoSystemAction_IsValid(value)) return std::nullopt;
  return static_cast<communicator::ProtoSystemAction>(value);
}

}  // namespace velmora::proto
