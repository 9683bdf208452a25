#pragma once

#include <optional>

#include <QString>

// Opaque declarations so that this header stays light; the full definitions come
// from "communicator.pb.h".
namespace communicator {
enum ProtoAction : int;
enum ProtoOperation : int;
enum ProtoErrorCode : int;
enum ProtoSystemAction : int;
}  // namespace communicator

namespace velmora::proto {

// The data services of the backend. Every action is served by exactly one of them.
enum class CommunicatorService { core, workTime, events, documents, members };

// The service for an action number, by its block: 100-199 documents, 200-299 events,
// 300-399 members, 400-499 work time; every other number (key management, profile,
// unknown and negative ones) core.
CommunicatorService serviceForAction(int action);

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
