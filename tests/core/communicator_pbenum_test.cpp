/*
 * Checks the lookups generated from the communicator protocol. They route an action number to its
 * gRPC service, give the wire names of those services, and print the enum names of action,
 * operation, error-code and system-action numbers. Reverse lookups turn a raw integer into an enum
 * value only when the catalogue defines it. Each test walks a table of cases and tags every
 * failure with the number that caused it.
 */
#include <gtest/gtest.h>

#include "communicator.pb.h"
#include "core/src/generated/communicator_pbenum.h"

using velmora::proto::CommunicatorService;

// Routing follows hundred-blocks: 100–199 go to documents, 200–299 to events, 300–399 to members
// and 400–499 to workTime. Everything else goes to core, including negatives, 0–99 and 500
// upwards. Both ends of each block are listed, so pairs such as 99→core and 100→documents pin each
// boundary.
TEST(CommunicatorPbenum, ServiceByActionBlockIncludingBoundaries) {
  const struct {
    int action;
    CommunicatorService service;
  } cases[] = {
      {0, CommunicatorService::core},        {-1, CommunicatorService::core},
      {99, CommunicatorService::core},       {100, CommunicatorService::documents},
      {156, CommunicatorService::documents}, {199, CommunicatorService::documents},
      {200, CommunicatorService::events},    {254, CommunicatorService::events},
      {299, CommunicatorService::events},    {300, CommunicatorService::members},
      {399, CommunicatorService::members},   {400, CommunicatorService::workTime},
      {453, CommunicatorService::workTime},  {499, CommunicatorService::workTime},
      {500, CommunicatorService::core},      {600, CommunicatorService::core},
      {605, CommunicatorService::core},      {655, CommunicatorService::core},
      {801, CommunicatorService::core},      {851, CommunicatorService::core},
      {100000, CommunicatorService::core},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(velmora::proto::serviceForAction(c.action), c.service) << "action " << c.action;
  }
}

TEST(CommunicatorPbenum, ServiceNamesAreTheWireNames) {
  const struct {
    CommunicatorService service;
    const char* name;
  } cases[] = {
      {CommunicatorService::core, "CommunicatorCore"},
      {CommunicatorService::workTime, "CommunicatorWorkTime"},
      {CommunicatorService::events, "CommunicatorEvents"},
      {CommunicatorService::documents, "CommunicatorDocuments"},
      {CommunicatorService::members, "CommunicatorMembers"},
  };
  for (const auto& c : cases) EXPECT_EQ(velmora::proto::serviceName(c.service), QString::fromLatin1(c.name));
}

// Names come only from the catalogue. A number without an entry prints as its decimal text, such
// as 103 in a gap of the documents block, or -5, so the raw value stays visible.
TEST(CommunicatorPbenum, NamesOfKnownAndUnknownNumbers) {
  using namespace velmora::proto;
  EXPECT_EQ(actionName(0), "GATEWAY_ACTION_UNSPECIFIED");
  EXPECT_EQ(actionName(communicator::DOC_QUERY_DOWNLOAD_TICKET), "DOC_QUERY_DOWNLOAD_TICKET");
  EXPECT_EQ(actionName(254), "EVT_QUERY_STREAM_SEARCH_HISTORY");
  EXPECT_EQ(actionName(851), "PROF_COMMAND_DASHBOARD_CONFIG");
  // Gaps inside a block and numbers outside the catalogue are not silently renamed.
  EXPECT_EQ(actionName(103), "103");
  EXPECT_EQ(actionName(-5), "-5");
  EXPECT_EQ(operationName(communicator::CRUD_COPY), "CRUD_COPY");
  EXPECT_EQ(operationName(9), "9");
  EXPECT_EQ(errorCodeName(30), "DATA_NOT_FOUND");
  EXPECT_EQ(errorCodeName(0), "ERROR_NONE");
  EXPECT_EQ(errorCodeName(12), "12");
  EXPECT_EQ(systemActionName(1), "SYSTEM_ACTION_HEARTBEAT");
}

// A number inside a routed block but absent from the catalogue, such as 612 or 1, yields an empty
// optional rather than being cast into the enum.
TEST(CommunicatorPbenum, ValueOfAcceptsOnlyCatalogueNumbers) {
  using namespace velmora::proto;
  EXPECT_EQ(actionValueOf(605), communicator::KEY_QUERY_STREAM_AUSGABEN_BY_SCHLUESSEL);
  EXPECT_EQ(actionValueOf(0), communicator::GATEWAY_ACTION_UNSPECIFIED);
  EXPECT_FALSE(actionValueOf(612).has_value());
  EXPECT_FALSE(actionValueOf(1).has_value());
  EXPECT_EQ(errorCodeValueOf(42), communicator::SYSTEM_UNAVAILABLE);
  EXPECT_FALSE(errorCodeValueOf(1).has_value());
  EXPECT_EQ(operationValueOf(2), communicator::CRUD_UPDATE);
  EXPECT_FALSE(operationValueOf(5).has_value());
  EXPECT_EQ(systemActionValueOf(3), communicator::SYSTEM_ACTION_SHUTDOWN);
  EXPECT_FALSE(systemActionValueOf(4).has_value());
}
