// Each package's representative message against bytes built by hand from the protocol
// tables: a wrong tag, type or lost "optional" shows up as a byte difference or a lost
// presence bit after decoding.
#include <gtest/gtest.h>

#include <google/protobuf/util/message_differencer.h>

#include "clientlog.pb.h"
#include "communicator.pb.h"
#include "core.pb.h"
#include "document.pb.h"
#include "event.pb.h"
#include "key_management.pb.h"
#include "member.pb.h"
#include "proto/wire_builder.h"
#include "tenant.pb.h"
#include "worktime.pb.h"

namespace wire = velmora::test::wire;
using google::protobuf::util::MessageDifferencer;

namespace {

// Encoding `built` gives `golden`, and decoding `golden` gives back a message equal to `built`.
template <typename T>
T expectWireRoundTrip(const T& built, const std::string& golden) {
  // The comparison is byte for byte; the generated serializer writes fields in ascending field
  // number, so each golden string lists its fields in that order.
  EXPECT_EQ(built.SerializeAsString(), golden) << built.GetTypeName();
  T parsed;
  // Parsing the hand-built bytes shows the generated class reads exactly what the table describes.
  EXPECT_TRUE(parsed.ParseFromString(golden)) << built.GetTypeName();
  // A field dropped or mistyped during decoding makes the two messages differ.
  EXPECT_TRUE(MessageDifferencer::Equals(parsed, built)) << parsed.DebugString();
  return parsed;
}

}  // namespace

TEST(WireFormat, TenantCarriesIdAndName) {
  tenant::ProtoTenant t;
  t.set_id(42);
  t.set_tenantname("Pfarrei Süd");
  // Field 1 is a varint, field 2 is length-delimited; lenField takes payload.size(), the count of
  // UTF-8 bytes, so "ü" counts as two.
  const auto parsed = expectWireRoundTrip(t, wire::varintField(1, 42) + wire::lenField(2, "Pfarrei Süd"));
  EXPECT_EQ(parsed.tenantname(), "Pfarrei Süd");
}

TEST(WireFormat, QueryEnvelopeWithPackedPayloadMetaAndFilters) {
  tenant::ProtoTenant payload;
  payload.set_id(7);
  communicator::ProtoQuery q;
  // The payload travels as an Any holding a type URL and the serialized inner message.
  q.mutable_data()->PackFrom(payload);
  q.set_getid(12);
  q.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
  q.set_pagenumber(1);
  q.set_pagesize(10);
  q.mutable_error()->set_code(communicator::DATA_NOT_FOUND);
  q.mutable_error()->set_message("none");
  q.mutable_meta()->set_tenantid(5);
  auto* f = q.add_filters();
  f->set_fieldid(3);
  f->set_fieldsys("bw_name");
  f->set_fieldsearchkeylabel("name");
  f->set_operator_("=");
  f->set_value("Muster");

  // The Any's field 1 is the type URL and field 2 the inner bytes; the inner message here is just
  // id 7 in field 1.
  const std::string any = wire::lenField(1, "type.googleapis.com/tenant.ProtoTenant") +
                          wire::lenField(2, wire::varintField(1, 7));
  const std::string filter = wire::varintField(1, 3) + wire::lenField(2, "bw_name") +
                             wire::lenField(3, "name") + wire::lenField(4, "=") + wire::lenField(5, "Muster");
  // The action goes as its number, 801, which needs two varint bytes (0xA1 0x06) after the key
  // byte.
  const std::string golden = wire::lenField(1, any) + wire::varintField(2, 12) + wire::varintField(3, 801) +
                             wire::varintField(4, 1) + wire::varintField(5, 10) +
                             wire::lenField(6, wire::varintField(1, 30) + wire::lenField(2, "none")) +
                             wire::lenField(7, wire::varintField(2, 5)) + wire::lenField(8, filter);
  expectWireRoundTrip(q, golden);
}

TEST(WireFormat, CommandEnvelopeWithSystemMetaAndMaps) {
  communicator::ProtoCommand c;
  c.set_action(communicator::WT_COMMAND_HOUR_DATA);
  c.set_operation(communicator::CRUD_DELETE);
  (*c.mutable_error()->mutable_details())["field"] = "date";
  c.mutable_meta()->set_messageid("m-1");
  c.mutable_meta()->set_tenantid(3);
  c.mutable_meta()->set_systemaction(communicator::SYSTEM_ACTION_HEARTBEAT);
  (*c.mutable_meta()->mutable_fields())["timestamp"] = "1700000000000";

  // Each map entry travels as a sub-message with the key in field 1 and the value in field 2, here
  // inside field 3 of the error.
  const std::string details = wire::lenField(3, wire::lenField(1, "field") + wire::lenField(2, "date"));
  const std::string meta =
      wire::lenField(1, "m-1") + wire::varintField(2, 3) + wire::varintField(3, 1) +
      wire::lenField(4, wire::lenField(1, "timestamp") + wire::lenField(2, "1700000000000"));
  // Field 1 is absent because no payload was set; 450 is the action and 3 is CRUD_DELETE.
  const std::string golden = wire::varintField(2, 450) + wire::varintField(3, 3) +
                             wire::lenField(4, details) + wire::lenField(5, meta);
  expectWireRoundTrip(c, golden);
}

TEST(WireFormat, EmptyMapsAndNoErrorAreNotSent) {
  communicator::ProtoMeta meta;
  meta.set_tenantid(9);
  // The map exists but is empty, so it adds nothing to the bytes.
  meta.mutable_fields();  // touched but empty
  EXPECT_EQ(meta.SerializeAsString(), wire::varintField(2, 9));

  communicator::ProtoError error;
  error.mutable_details();
  // An error with nothing set encodes to zero bytes, and its code reads back as the default zero
  // value.
  EXPECT_EQ(error.SerializeAsString(), "");
  EXPECT_EQ(error.code(), communicator::ERROR_NONE);
}

TEST(WireFormat, CodeTableEntryKeepsAbsentApartFromZero) {
  core::ProtoTxt txt;
  txt.set_id(7);
  txt.set_langid(1);
  txt.set_txtname("Kirche");
  txt.set_txtart("termin");
  // Zero is still written, because this field tracks presence; fields 10 and 15 appear in the
  // golden bytes with value 0.
  txt.set_txtsort(0);
  txt.set_txtdel(false);
  const auto parsed = expectWireRoundTrip(txt, wire::varintField(1, 7) + wire::varintField(2, 1) +
                                                   wire::lenField(5, "Kirche") + wire::lenField(8, "termin") +
                                                   wire::varintField(10, 0) + wire::varintField(15, 0));
  EXPECT_TRUE(parsed.has_txtsort());
  EXPECT_EQ(parsed.txtsort(), 0);
  EXPECT_TRUE(parsed.has_txtdel());
  // Fields never set stay absent after decoding.
  EXPECT_FALSE(parsed.has_txtcode());
  EXPECT_FALSE(parsed.has_txtsys());
  EXPECT_FALSE(parsed.has_txtplz2());
}

TEST(WireFormat, DashboardConfigAndSearchText) {
  core::ProtoDashboardConfig config;
  auto* card = config.add_cards();
  card->set_cardkey("birthdays");
  card->set_columnindex(1);
  card->set_rowindex(2);
  card->set_isvisible(true);
  // True is encoded as the varint 1 in field 4.
  expectWireRoundTrip(config, wire::lenField(1, wire::lenField(1, "birthdays") + wire::varintField(2, 1) +
                                                    wire::varintField(3, 2) + wire::varintField(4, 1)));
  // An empty message encodes to nothing, and nothing decodes back to an empty layout.
  EXPECT_EQ(core::ProtoDashboardConfig().SerializeAsString(), "");  // no cards is a valid, empty layout

  core::ProtoSearchText text;
  text.set_rawquery("ort:Bern Messe");
  text.set_containstext("Messe");
  text.set_notcontainstext("Probe");
  text.set_filecontentstext("Budget");
  expectWireRoundTrip(text, wire::lenField(1, "ort:Bern Messe") + wire::lenField(2, "Messe") +
                                wire::lenField(3, "Probe") + wire::lenField(4, "Budget"));
}

TEST(WireFormat, MemberSummaryBirthDateZeroIsNotAbsent) {
  member::ProtoMemberSummary withZero;
  withZero.set_bwid(5);
  withZero.set_firstname("Anna");
  withZero.set_lastname("Muster");
  withZero.set_birthdatets(0);
  const std::string base = wire::varintField(1, 5) + wire::lenField(2, "Anna") + wire::lenField(3, "Muster");
  // A birth date of zero that was set goes on the wire as field 4 with value 0 and reads back as
  // present.
  EXPECT_TRUE(expectWireRoundTrip(withZero, base + wire::varintField(4, 0)).has_birthdatets());

  member::ProtoMemberSummary without = withZero;
  without.clear_birthdatets();
  // Clearing the field removes it from the bytes entirely, so decoding reports it absent.
  EXPECT_FALSE(expectWireRoundTrip(without, base).has_birthdatets());
}

TEST(WireFormat, AppointmentKeepsMisspeltRecurrenceFieldAndHighTags) {
  event::ProtoAppointment a;
  a.set_name("Messe");
  a.set_starttime(1700000000000);
  a.set_endtime(1700003600000);
  // The setter is used as generated for this field; the golden bytes place it at tag 12.
  a.set_recrrencepattern("FREQ=WEEKLY");
  // An empty string that was set still goes out as its tag followed by length 0.
  a.set_exception("");
  a.set_detaillink("https://example.invalid/a/1");
  a.set_readonly(false);
  const auto parsed =
      expectWireRoundTrip(a, wire::lenField(4, "Messe") + wire::varintField(7, 1700000000000) +
                                 wire::varintField(8, 1700003600000) + wire::lenField(12, "FREQ=WEEKLY") +
                                 wire::lenField(13, "") + wire::lenField(35, "https://example.invalid/a/1") +
                                 wire::varintField(36, 0));
  EXPECT_TRUE(parsed.has_exception());
  EXPECT_TRUE(parsed.has_readonly());
  EXPECT_FALSE(parsed.has_description());
  EXPECT_FALSE(parsed.has_recurrenceid());
}

TEST(WireFormat, RoomChargesTravelInDoubleWrappers) {
  event::ProtoRoom room;
  room.set_id(4);
  room.mutable_leaserentalchargesintern()->set_value(12.5);
  // Accessing the wrapper creates it, so it is sent as field 11 with length 0 and decodes as
  // present.
  room.mutable_leaserentalchargesextern();  // present with 0
  const auto parsed =
      expectWireRoundTrip(room, wire::varintField(1, 4) + wire::lenField(10, wire::doubleField(1, 12.5)) +
                                    wire::lenField(11, ""));
  EXPECT_TRUE(parsed.has_leaserentalchargesextern());
  EXPECT_EQ(parsed.leaserentalchargesintern().value(), 12.5);

  event::ProtoAddress address;
  address.mutable_tenantidorig()->set_value(3);
  // The integer wrapper nests its value in field 1, within the address's field 10.
  expectWireRoundTrip(address, wire::lenField(10, wire::varintField(1, 3)));
}

TEST(WireFormat, DocumentRequestsUsePackedIdsAndPresence) {
  document::ProtoDocumentsByIdsRequest ids;
  ids.add_documentids(1);
  ids.add_documentids(300);
  // Packed repeated ids form one length-delimited field of concatenated varints; 300 takes two
  // bytes (0xAC 0x02), so the payload is 3 bytes.
  expectWireRoundTrip(ids, wire::lenField(1, wire::varint(1) + wire::varint(300)));

  document::ProtoDocument doc;
  doc.set_id(11);
  doc.set_folderid(2);
  doc.set_pdf(false);
  // Building from pointer and length keeps the leading zero byte that a plain C string would stop
  // at.
  doc.set_content(std::string("\x00\x01", 2));
  doc.set_documenttenantid(6);
  const auto parsed = expectWireRoundTrip(
      doc, wire::varintField(1, 11) + wire::varintField(10, 2) + wire::varintField(15, 0) +
               wire::lenField(19, std::string("\x00\x01", 2)) + wire::varintField(22, 6));
  EXPECT_TRUE(parsed.has_pdf());
  EXPECT_FALSE(parsed.has_origid());
  EXPECT_FALSE(parsed.has_createddate());

  document::ProtoTransferTicket ticket;
  ticket.set_endpoint("/files/1");
  (*ticket.mutable_headers())["X-Token"] = "t";
  // 2 to the 33rd does not fit in 32 bits; as a varint it takes five bytes.
  ticket.set_contentlength(1LL << 33);
  expectWireRoundTrip(ticket, wire::lenField(3, "/files/1") +
                                  wire::lenField(5, wire::lenField(1, "X-Token") + wire::lenField(2, "t")) +
                                  wire::varintField(8, 1ULL << 33));
}

TEST(WireFormat, LiveTimerWithTimestampsDurationsAndMisspeltSegment) {
  worktime::ProtoLiveTimer timer;
  timer.set_id(3);
  timer.set_projectsegementid(9);
  // Only the seconds are set, so the nested message carries field 1 alone and zero nanos are not
  // written.
  timer.mutable_starttimeutc()->set_seconds(1700000000);
  timer.mutable_breakduration()->set_seconds(900);
  timer.set_isrunning(true);
  const auto parsed =
      expectWireRoundTrip(timer, wire::varintField(1, 3) + wire::varintField(4, 9) +
                                     wire::lenField(6, wire::varintField(1, 1700000000)) +
                                     wire::lenField(8, wire::varintField(1, 900)) + wire::varintField(10, 1));
  EXPECT_FALSE(parsed.has_breakstarttimeutc());

  worktime::ProtoHourData hour;
  hour.set_projectsegmentid(5);
  hour.set_workhours(1.5);
  // The generated accessor carries a trailing underscore because break is a C++ keyword.
  hour.mutable_break_()->set_seconds(1800);
  // Field 7 is a fixed64 double, and field 17 needs a two-byte key.
  expectWireRoundTrip(hour, wire::varintField(5, 5) + wire::doubleField(7, 1.5) +
                                wire::lenField(17, wire::varintField(1, 1800)));
}

TEST(WireFormat, KeyDistributionWithTicksDepositAndVersion) {
  key_management::ProtoSchluesselausgabe d;
  d.set_schluesselausgabeid(1);
  d.set_schluesselausgabedepot(50.0);
  // intField is used for this signed field; the value is positive, so its bytes equal a plain
  // varint.
  d.set_schluesselausgabeausgabe(638000000000000000LL);
  // Set to zero but missing from the golden bytes, so this field has no presence and its zero is
  // dropped.
  d.set_schluesselausgabezurueck(0);
  // Bytes fields are copied verbatim into a length-delimited field.
  d.set_ts(std::string("\x00\x00\x07\xd1", 4));
  d.set_schluesselausgabeinfo("Sakristei");
  expectWireRoundTrip(
      d, wire::varintField(1, 1) + wire::doubleField(10, 50.0) + wire::intField(11, 638000000000000000LL) +
             wire::lenField(23, std::string("\x00\x00\x07\xd1", 4)) + wire::lenField(25, "Sakristei"));
}

TEST(WireFormat, ClientLogBatchWithTaggedEntry) {
  clientlog::ClientLogBatch batch;
  auto* entry = batch.add_entries();
  entry->set_timestampunixms(1700000000123);
  // WARN goes on the wire as 4, the number checked in the catalogue test.
  entry->set_level(clientlog::WARN);
  entry->set_message("m");
  entry->set_category("App");
  (*entry->mutable_tags())["k"] = "v";
  entry->set_stacktrace("at x");
  batch.set_appversion("1.0.0");
  batch.set_platform("macos");
  // Field 6 is the tags map, so its one entry is a nested key/value sub-message.
  const std::string entryBytes = wire::varintField(1, 1700000000123) + wire::varintField(2, 4) +
                                 wire::lenField(3, "m") + wire::lenField(4, "App") +
                                 wire::lenField(6, wire::lenField(1, "k") + wire::lenField(2, "v")) +
                                 wire::lenField(14, "at x");
  expectWireRoundTrip(
      batch, wire::lenField(1, entryBytes) + wire::lenField(2, "1.0.0") + wire::lenField(3, "macos"));
}

TEST(WireFormat, UnknownEnumNumberSurvivesDecoding) {
  // A newer backend may send an action this client does not know; it must not be lost or
  // turned into another action.
  communicator::ProtoQuery q;
  // Field 3 is the action; 999 is not a declared value but still parses.
  ASSERT_TRUE(q.ParseFromString(wire::varintField(3, 999)));
  // The enum keeps the raw number instead of replacing it with a known value or the default.
  EXPECT_EQ(static_cast<int>(q.action()), 999);
  EXPECT_FALSE(communicator::ProtoAction_IsValid(q.action()));
}
