// The numbers and names that the backend and the client agree on: enumeration values and
// the gRPC method paths of the services.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include "clientlog.pb.h"
#include "communicator.pb.h"
#include "document.pb.h"
#include "member.pb.h"

using google::protobuf::DescriptorPool;

namespace {

// One expected enumerator: the enum's name including its package, the value's name and its number
// on the wire.
struct EnumCase {
  const char* enumName;  // full name
  const char* valueName;
  int number;
};

}  // namespace

TEST(Catalogue, EnumValuesAreTheWireNumbers) {
  // Samples spread over the action blocks and the other shared enums; each row is checked by name
  // against the generated descriptors.
  const EnumCase cases[] = {
      {"communicator.ProtoAction", "GATEWAY_ACTION_UNSPECIFIED", 0},
      {"communicator.ProtoAction", "DOC_QUERY_DOWNLOAD_TICKET", 100},
      {"communicator.ProtoAction", "DOC_COMMAND_COMPLET_UPLOAD", 156},
      {"communicator.ProtoAction", "DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE", 158},
      {"communicator.ProtoAction", "EVT_COMMAND_ROOM_OVERLAY", 253},
      {"communicator.ProtoAction", "EVT_QUERY_STREAM_SEARCH_HISTORY", 254},
      {"communicator.ProtoAction", "MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER", 303},
      {"communicator.ProtoAction", "MEM_COMMAND_LAST_KEY", 350},
      {"communicator.ProtoAction", "WT_QUERY_LIVE_TIMER", 408},
      {"communicator.ProtoAction", "WT_COMMAND_ROLLOVER_LIVE_TIMER", 453},
      {"communicator.ProtoAction", "KEY_QUERY_STREAM_AUSGABEN_BY_SCHLUESSEL", 605},
      {"communicator.ProtoAction", "KEY_COMMAND_TXT", 655},
      {"communicator.ProtoAction", "PROF_QUERY_STREAM_TXTS_BY_ART", 800},
      {"communicator.ProtoAction", "PROF_COMMAND_DASHBOARD_CONFIG", 851},
      {"communicator.ProtoErrorCode", "ERROR_NONE", 0},
      {"communicator.ProtoErrorCode", "AUTH_UNAUTHENTICATED", 10},
      {"communicator.ProtoErrorCode", "AUTH_FORBIDDEN", 11},
      {"communicator.ProtoErrorCode", "VALIDATION_FAILED", 20},
      {"communicator.ProtoErrorCode", "DATA_NOT_FOUND", 30},
      {"communicator.ProtoErrorCode", "DATA_CONFLICT", 31},
      {"communicator.ProtoErrorCode", "SYSTEM_RATE_LIMITED", 40},
      {"communicator.ProtoErrorCode", "SYSTEM_INTERNAL_ERROR", 41},
      {"communicator.ProtoErrorCode", "SYSTEM_UNAVAILABLE", 42},
      {"communicator.ProtoOperation", "CRUD_UNSPECIFIED", 0},
      {"communicator.ProtoOperation", "CRUD_ADD", 1},
      {"communicator.ProtoOperation", "CRUD_DELETE", 3},
      {"communicator.ProtoOperation", "CRUD_COPY", 4},
      {"communicator.ProtoSystemAction", "SYSTEM_ACTION_HEARTBEAT", 1},
      {"communicator.ProtoSystemAction", "SYSTEM_ACTION_INACTIVE", 2},
      {"communicator.ProtoSystemAction", "SYSTEM_ACTION_SHUTDOWN", 3},
      {"clientlog.ClientLogLevel", "LOG_LEVEL_UNSPECIFIED", 0},
      {"clientlog.ClientLogLevel", "DEBUG", 2},
      {"clientlog.ClientLogLevel", "WARN", 4},
      {"clientlog.ClientLogLevel", "ERROR", 5},
      {"clientlog.ClientLogLevel", "FATAL", 6},
      {"document.ProtoDocumentFilterType", "DOCUMENT", 1},
      {"document.ProtoDocumentFilterType", "TEMPLATE", 2},
      {"member.ProtoMemberMovementType", "MEMBER_MOVEMENT_TYPE_FUNERAL", 8},
  };
  // Make sure every file is linked in and registered with the generated pool.
  ASSERT_NE(communicator::ProtoAction_descriptor(), nullptr);
  // Calling each file's descriptor accessor ensures the file is linked and registered, so the
  // lookups by name below can find its types.
  ASSERT_NE(clientlog::ClientLogLevel_descriptor(), nullptr);
  ASSERT_NE(document::ProtoDocumentFilterType_descriptor(), nullptr);
  ASSERT_NE(member::ProtoMemberMovementType_descriptor(), nullptr);

  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.enumName) + "." + c.valueName);
    // The lookup goes by string, not by generated constant, so a renamed value fails at ASSERT_NE
    // and a renumbered one at EXPECT_EQ.
    const auto* e = DescriptorPool::generated_pool()->FindEnumTypeByName(c.enumName);
    ASSERT_NE(e, nullptr);
    const auto* v = e->FindValueByName(c.valueName);
    ASSERT_NE(v, nullptr);
    // The number is what the peer sees, so this is the value that must not drift.
    EXPECT_EQ(v->number(), c.number);
  }
}

TEST(Catalogue, ActionTableHoldsExactlyTheCatalogue) {
  const auto* actions = communicator::ProtoAction_descriptor();
  // The total, including the zero value; adding or removing any action changes this count.
  EXPECT_EQ(actions->value_count(), 87);
  // Within a block queries come first and commands start at x50; 254 is the one query
  // after the event commands.
  for (int i = 0; i < actions->value_count(); ++i) {
    const auto* v = actions->value(i);
    const std::string& name = v->name();
    SCOPED_TRACE(name);
    // Zero is the unspecified value and is neither a query nor a command.
    if (v->number() == 0) continue;
    const bool isCommand = name.find("_COMMAND_") != std::string::npos;
    const bool isQuery = name.find("_QUERY_") != std::string::npos;
    // Every other name carries exactly one of the two markers.
    EXPECT_NE(isCommand, isQuery);
    // 254 is a query whose remainder of 54 would otherwise classify it as a command.
    if (v->number() == 254) continue;
    // The remainder modulo 100 places a value in its block: 156 gives 56, so a command; 605 gives
    // 5, so a query.
    EXPECT_EQ(isCommand, v->number() % 100 >= 50);
  }
}

TEST(Catalogue, ServicesHaveTheWireMethodPaths) {
  // One RPC by its full path, its two streaming flags, and the full names of its request and
  // response types.
  struct MethodCase {
    const char* path;
    bool clientStreaming;
    bool serverStreaming;
    const char* input;
    const char* output;
  };
  const MethodCase cases[] = {
      {"communicator.CommunicatorCore.Query", false, false, "communicator.ProtoQuery",
       "communicator.ProtoQuery"},
      {"communicator.CommunicatorCore.QueryStream", false, true, "communicator.ProtoQuery",
       "communicator.ProtoQuery"},
      {"communicator.CommunicatorCore.Command", false, false, "communicator.ProtoCommand",
       "communicator.ProtoCommand"},
      {"communicator.CommunicatorWorkTime.QueryStream", false, true, "communicator.ProtoQuery",
       "communicator.ProtoQuery"},
      {"communicator.CommunicatorEvents.Command", false, false, "communicator.ProtoCommand",
       "communicator.ProtoCommand"},
      {"communicator.CommunicatorDocuments.Query", false, false, "communicator.ProtoQuery",
       "communicator.ProtoQuery"},
      {"communicator.CommunicatorMembers.QueryStream", false, true, "communicator.ProtoQuery",
       "communicator.ProtoQuery"},
      {"communicator.CommunicatorLive.LiveData", true, true, "communicator.ProtoCommand",
       "communicator.ProtoCommand"},
      {"clientlog.CommunicatorClientLog.SubmitLogs", false, false, "clientlog.ClientLogBatch",
       "clientlog.ClientLogAck"},
  };
  ASSERT_NE(communicator::ProtoQuery::descriptor(), nullptr);
  ASSERT_NE(clientlog::ClientLogBatch::descriptor(), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The path is the service's full name followed by the method name, joined with a dot.
    const auto* m = DescriptorPool::generated_pool()->FindMethodByName(c.path);
    ASSERT_NE(m, nullptr);
    // LiveData is the only row with both flags set, a stream in both directions.
    EXPECT_EQ(m->client_streaming(), c.clientStreaming);
    EXPECT_EQ(m->server_streaming(), c.serverStreaming);
    // Comparing full names also pins the package of each message.
    EXPECT_EQ(m->input_type()->full_name(), c.input);
    EXPECT_EQ(m->output_type()->full_name(), c.output);
  }
  // The five data services offer the same three methods.
  for (const char* service : {"CommunicatorCore", "CommunicatorWorkTime", "CommunicatorEvents",
                              "CommunicatorDocuments", "CommunicatorMembers"}) {
    // Services are looked up by their full name, so the package prefix is added to each short
    // name.
    const auto* s =
        DescriptorPool::generated_pool()->FindServiceByName(std::string("communicator.") + service);
    ASSERT_NE(s, nullptr) << service;
    // Exactly three methods: an extra method on any data service fails here, even when all three
    // expected ones exist.
    EXPECT_EQ(s->method_count(), 3) << service;
    for (const char* method : {"Query", "QueryStream", "Command"}) {
      EXPECT_NE(s->FindMethodByName(method), nullptr) << service << "/" << method;
    }
  }
}
