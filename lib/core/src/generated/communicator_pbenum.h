#pragma once

#include <optional>

#include <QString>

#include "wire/communicator_services.h"

// Opaque declarations so that this header stays light; the full definitions come
// from "communicator.pb.h".
namespace communicator {
enum ProtoAction : int;
enum ProtoOperation : int;
enum ProtoErrorCode : int;
enum ProtoSystemAction : int;
}  // namespace communicator

namespace velmora::proto {

// CommunicatorService and serviceForAction come from wire/communicator_services.h.

// Service name as on the wire, e.g. "CommunicatorDocuments".
QString serviceName(CommunicatorService service);

// Text names of the enumerations, e.g. "DOC_QUERY_DOWNLOAD_TICKET". A number outside the
// catalogue gives the number itself as text, so that logs still say what arrived.
QString actionName(int action);
QString operationName(int operation);
QString errorCodeName(int code);
QString systemActionName(int systemAction);

// Lookup by number as read from the wire; absent for a number outside the catalogue.
std::optional<communicator::ProtoAction> actionValueOf(int value);
std::optional<communicator::ProtoOperation> operationValueOf(int value);
std::optional<communicator::ProtoErrorCode> errorCodeValueOf(int value);
std::optional<communicator::ProtoSystemAction> systemActionValueOf(int value);

}  // namespace velmora::proto
