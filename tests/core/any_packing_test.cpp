/*
 * Tests the helpers that wrap protobuf messages in google::protobuf::Any and read them back. pack
 * and packInto write a type URL made of a prefix, a slash and the message's full name, plus the
 * message's serialized bytes. holds, tryUnpack, unpack and unpackInto compare only the name after
 * the last slash with the expected full name. A wrong name, an unset Any or unparseable bytes
 * makes holds false and tryUnpack empty, and makes unpack throw InvalidProtocolMessageError
 * carrying both names.
 */
#include <gtest/gtest.h>

#include "communicator.pb.h"
#include "core.pb.h"
#include "wire/any_packing.h"
#include "member.pb.h"
#include "tenant.pb.h"
#include "worktime.pb.h"

namespace proto = velmora::proto;

TEST(AnyPacking, TypeUrlIsPrefixSlashFullName) {
  tenant::ProtoTenant t;
  t.set_id(3);
  const auto any = proto::pack(t);
  EXPECT_EQ(any.type_url(), "type.googleapis.com/tenant.ProtoTenant");
  EXPECT_EQ(proto::typeNameOf(any), "tenant.ProtoTenant");
  // typeUrlFor needs only a descriptor, so a URL can be built without a message instance.
  EXPECT_EQ(proto::typeUrlFor(*worktime::ProtoHourData::descriptor()),
            "type.googleapis.com/worktime.ProtoHourData");
  // The value is the plain serialization, so any protobuf reader of that type can decode it.
  EXPECT_EQ(any.value(), t.SerializeAsString());
}

TEST(AnyPacking, PackedPayloadComesBackUnchanged) {
  member::ProtoMemberSummary s;
  s.set_bwid(17);
  s.set_lastname("Muster");
  // Zero is the field's default, yet setting it marks the field present, and the round trip must
  // keep that presence.
  s.set_birthdatets(0);
  communicator::ProtoQuery q;
  proto::packInto(q.mutable_data(), s);

  const auto back = proto::unpack<member::ProtoMemberSummary>(q.data());
  EXPECT_EQ(back.bwid(), 17);
  EXPECT_EQ(back.lastname(), "Muster");
  EXPECT_TRUE(back.has_birthdatets());
  EXPECT_TRUE(proto::holds<member::ProtoMemberSummary>(q.data()));

  // An empty message packs to an empty value but keeps its type.
  const auto empty = proto::pack(core::ProtoField());
  EXPECT_TRUE(empty.value().empty());
  // An empty value is still a valid message when the type name matches, so tryUnpack succeeds.
  EXPECT_TRUE(proto::tryUnpack<core::ProtoField>(empty).has_value());
}

TEST(AnyPacking, OnlyTheNameAfterTheLastSlashCounts) {
  tenant::ProtoTenant t;
  t.set_tenantname("Nord");
  google::protobuf::Any any;
  // Everything before the last slash, host and path alike, is ignored when matching.
  any.set_type_url("example.org/some/path/tenant.ProtoTenant");
  any.set_value(t.SerializeAsString());
  EXPECT_EQ(proto::unpack<tenant::ProtoTenant>(any).tenantname(), "Nord");

  any.set_type_url("tenant.ProtoTenant");  // no slash at all: the whole text is the name
  EXPECT_TRUE(proto::holds<tenant::ProtoTenant>(any));
}

TEST(AnyPacking, WrongOrMissingPayloadFails) {
  tenant::ProtoTenant t;
  t.set_id(1);
  const auto tenantAny = proto::pack(t);

  const struct {
    const char* what;
    google::protobuf::Any any;
    std::string actual;
  } cases[] = {
      {"tenant into code-table entry", tenantAny, "tenant.ProtoTenant"},
      {"unset data", google::protobuf::Any(), ""},
      {"same message name in another package",
       [] {
         google::protobuf::Any a;
         // The short name matches but the package differs, so matching must use the full name.
         a.set_type_url("type.googleapis.com/member.ProtoTxt");
         return a;
       }(),
       "member.ProtoTxt"},
      {"name that only ends like the expected one",
       [] {
         google::protobuf::Any a;
         // A check for "ends with core.ProtoTxt" would wrongly accept this name.
         a.set_type_url("type.googleapis.com/xcore.ProtoTxt");
         return a;
       }(),
       "xcore.ProtoTxt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(proto::holds<core::ProtoTxt>(c.any));
    EXPECT_FALSE(proto::tryUnpack<core::ProtoTxt>(c.any).has_value());
    try {
      proto::unpack<core::ProtoTxt>(c.any);
      // Reached only if unpack returned instead of throwing.
      ADD_FAILURE() << "no error";
    } catch (const proto::InvalidProtocolMessageError& e) {
      // actualType is the name taken from the type URL, so it is empty for an unset Any.
      EXPECT_EQ(e.actualType(), c.actual);
      EXPECT_EQ(e.expectedType(), "core.ProtoTxt");
      EXPECT_NE(std::string(e.what()).find("core.ProtoTxt"), std::string::npos);
    }
  }
}

TEST(AnyPacking, RightTypeWithUnreadableBytesFails) {
  google::protobuf::Any any;
  any.set_type_url("type.googleapis.com/core.ProtoTxt");
  any.set_value(std::string("\x0a\xff", 2));  // length-delimited field cut short
  EXPECT_THROW(proto::unpack<core::ProtoTxt>(any), proto::InvalidProtocolMessageError);
  EXPECT_FALSE(proto::tryUnpack<core::ProtoTxt>(any).has_value());
}

TEST(AnyPacking, UnpackReplacesWhatTheTargetHeld) {
  core::ProtoTxt target;
  target.set_txtsort(4);
  target.set_txtname("old");
  core::ProtoTxt source;
  source.set_id(2);
  proto::unpackInto(proto::pack(source), &target);
  EXPECT_EQ(target.id(), 2);
  // Fields set only in the old target are cleared, so unpackInto replaces rather than merges.
  EXPECT_FALSE(target.has_txtsort());
  EXPECT_TRUE(target.txtname().empty());
}
