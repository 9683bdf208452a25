#pragma once

#include <string>
#include <string_view>

namespace velmora::proto {

// The data services of the backend. Every action is served by exactly one of them. The client's
// gateway, its logs and the fake backend all choose the service here.
enum class CommunicatorService { core, workTime, events, documents, members };

// The service for an action number, by its block: 100-199 documents, 200-299 events,
// 300-399 members, 400-499 work time; every other number (key management, profile,
// unknown and negative ones) core.
constexpr CommunicatorService serviceForAction(int action) {
  if (action >= 100 && action <= 199) return CommunicatorService::documents;
  if (action >= 200 && action <= 299) return CommunicatorService::events;
  if (action >= 300 && action <= 399) return CommunicatorService::members;
  if (action >= 400 && action <= 499) return CommunicatorService::workTime;
  return CommunicatorService::core;
}

// The service's name in the protocol package, e.g. "CommunicatorDocuments".
constexpr std::string_view serviceWireName(CommunicatorService service) {
  switch (service) {
    case CommunicatorService::documents:
      return "CommunicatorDocuments";
    case CommunicatorService::events:
      return "CommunicatorEvents";
    case CommunicatorService::members:
      return "CommunicatorMembers";
    case CommunicatorService::workTime:
      return "CommunicatorWorkTime";
    case CommunicatorService::core:
      break;
  }
  return "CommunicatorCore";
}

// The full service name as in a call path, e.g. "communicator.CommunicatorDocuments".
inline std::string serviceFullName(CommunicatorService service) {
  return "communicator." + std::string(serviceWireName(service));
}

}  // namespace velmora::proto
