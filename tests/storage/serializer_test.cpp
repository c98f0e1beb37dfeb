/*
 * Tests CSerializer, which writes values under numeric keys and reads them back by key: in keyed
 * mode through an index, and in plain mode strictly in order. A keyed body is the data, then an
 * index of scopes, each with a start offset and its key entries, then a trailing offset to the
 * index. WriteObject and ReadObject, or BeginReadObject and EndReadObject, open a nested scope
 * whose keys are seen only inside it. Key 0 is positional: each read of it continues where the
 * last one ended. Attach returns false when it accepts a body, and reads return false, leaving the
 * target unchanged, when the key is missing or the data is damaged.
 */
#include "storage/serializer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A record as a class of the engine would persist it; `extra` came in a
// newer version under key 4.
struct Record final : ISerializable {
  int32_t number = 0;
  std::string text;
  bool flag = false;
  int32_t extra = -1;
  // Cleared to mimic a writer from before key 4 existed.
  bool write_extra = true;

  Record() = default;
  Record(int32_t n, std::string t, bool f) : number(n), text(std::move(t)), flag(f) {}

  void Serialize(CSerializer& s) const override {
    s.WriteInt32(1, number);
    s.WriteString(2, text);
    s.WriteBool(3, flag);
    if (write_extra) s.WriteInt32(4, extra);
  }
  void Deserialize(CSerializer& s) override {
    s.ReadInt32(1, number);
    s.ReadString(2, text);
    s.ReadBool(3, flag);
    // Reading key 4 from data that lacks it must leave extra as it was, so older data keeps the
    // default.
    s.ReadInt32(4, extra);
  }
};

// Builds a new CMemory from the written bytes, so the reader never holds the writer's own buffer
// object.
MemoryPtr Copy(const MemoryPtr& m) { return std::make_shared<CMemory>(m->GetData(), m->GetLength()); }

TEST(Serializer, EmptyBodyHasRootIndexAndTrailer) {
  CSerializer writer;
  MemoryPtr body = writer.Finish();
  ASSERT_TRUE(body);
  // count 1, root start 0, 0 keys, trailer pointing at offset 0.
  const uint8_t expected[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The 16 bytes are four 32-bit fields, with no data in front, since the trailer points at offset
  // 0.
  ASSERT_EQ(body->GetLength(), 16);
  EXPECT_EQ(std::memcmp(body->GetData(), expected, 16), 0);
  CSerializer reader;
  // Attach returns false on success, so an index with no keys is accepted.
  EXPECT_FALSE(reader.Attach(body));
}

TEST(Serializer, ValuesRoundTripByKeyInAnyOrder) {
  CSerializer writer;
  // Keys are written in no sorted order and read back in yet another order, because lookup goes by
  // key and not by position.
  writer.WriteInt32(7, -123456);
  writer.WriteString(3, "name\0with nul");
  writer.WriteFloat(9, 1.5f);
  writer.WriteInt16(4, -2);
  writer.WriteByteSet(5, {'"', '\''});
  writer.WriteTextMap(6, std::map<std::string, std::string>{{"a", "1"}, {"b", "two"}});
  // The empty middle string checks that an empty element is kept and not dropped.
  writer.WriteStrings(8, {"x", "", "z"});
  CSerializer reader;
  ASSERT_FALSE(reader.Attach(writer.Finish()));

  std::map<std::string, std::string> map;
  ASSERT_TRUE(reader.ReadTextMap(6, map));
  EXPECT_EQ(map.at("b"), "two");
  float f = 0;
  ASSERT_TRUE(reader.ReadFloat(9, f));
  EXPECT_EQ(f, 1.5f);
  int32_t i = 0;
  ASSERT_TRUE(reader.ReadInt32(7, i));
  EXPECT_EQ(i, -123456);
  int16_t h = 0;
  ASSERT_TRUE(reader.ReadInt16(4, h));
  EXPECT_EQ(h, -2);
  std::string text;
  ASSERT_TRUE(reader.ReadString(3, text));
  EXPECT_EQ(text, "name");  // string_view from a literal stops at the NUL
  std::set<uint8_t> set;
  ASSERT_TRUE(reader.ReadByteSet(5, set));
  EXPECT_EQ(set, (std::set<uint8_t>{'"', '\''}));
  std::vector<std::string> strings;
  ASSERT_TRUE(reader.ReadStrings(8, strings));
  EXPECT_EQ(strings, (std::vector<std::string>{"x", "", "z"}));
}

TEST(Serializer, MissingKeyLeavesFieldUnchanged) {
  Record old_version;
  old_version.number = 5;
  old_version.write_extra = false;
  CSerializer writer;
  writer.WriteObject(1, old_version);
  CSerializer reader;
  ASSERT_FALSE(reader.Attach(writer.Finish()));
  Record loaded;
  loaded.extra = 77;
  // ReadObject still succeeds when the object's scope lacks one of the keys its Deserialize asks
  // for.
  ASSERT_TRUE(reader.ReadObject(1, loaded));
  EXPECT_EQ(loaded.number, 5);
  EXPECT_EQ(loaded.extra, 77);
  int32_t untouched = 9;
  // Key 42 was never written at the root, so the read fails and the variable keeps its 9.
  EXPECT_FALSE(reader.ReadInt32(42, untouched));
  EXPECT_EQ(untouched, 9);
}

TEST(Serializer, SecondObjectIsFoundWhenFirstIsSkipped) {
  Record first{1, "first", true};
  Record second{2, "second", false};
  CSerializer writer;
  writer.WriteObject(10, first);
  writer.WriteObject(11, second);
  CSerializer reader;
  ASSERT_FALSE(reader.Attach(writer.Finish()));
  Record loaded;
  // The object under key 10 is never read; the lookup of key 11 finds its scope directly.
  ASSERT_TRUE(reader.ReadObject(11, loaded));
  EXPECT_EQ(loaded.number, 2);
  EXPECT_EQ(loaded.text, "second");
  // Keys of the nested object do not leak into the enclosing scope.
  int32_t number = 0;
  // Key 1 exists only inside the nested Records' scopes and not at the root, so this lookup fails.
  EXPECT_FALSE(reader.ReadInt32(1, number));
}

// An object that holds another object as its very first field: both scopes
// start at the same offset, and each must still find its own keys.
struct Outer final : ISerializable {
  Record inner;
  int32_t own = 0;
  void Serialize(CSerializer& s) const override {
    s.WriteObject(1, inner);
    s.WriteInt32(2, own);
  }
  void Deserialize(CSerializer& s) override {
    s.ReadObject(1, inner);
    s.ReadInt32(2, own);
  }
};

TEST(Serializer, NestedObjectsSharingAStartOffset) {
  Outer outer;
  outer.inner.number = 11;
  outer.inner.text = "in";
  outer.own = 22;
  CSerializer writer;
  writer.WriteObject(0, outer);
  CSerializer reader;
  ASSERT_FALSE(reader.Attach(writer.Finish()));
  Outer loaded;
  ASSERT_TRUE(reader.ReadObject(0, loaded));
  EXPECT_EQ(loaded.inner.number, 11);
  EXPECT_EQ(loaded.inner.text, "in");
  EXPECT_EQ(loaded.own, 22);
}

TEST(Serializer, SequenceOfObjectsWithoutKeys) {
  CSerializer writer;
  // The count goes under key 1; the elements follow under key 0, alternating a string and an
  // object.
  writer.WriteCount(1, 3);
  for (int i = 0; i < 3; ++i) {
    writer.WriteString(0, "entry" + std::to_string(i));
    writer.WriteObject(0, Record{i * 10, "t", false});
  }
  CSerializer reader;
  ASSERT_FALSE(reader.Attach(writer.Finish()));
  uint32_t count = 0;
  ASSERT_TRUE(reader.ReadCount(1, count, 8));
  ASSERT_EQ(count, 3u);
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    Record r;
    // Reads of key 0 must follow the written order, string then object, for each element.
    ASSERT_TRUE(reader.ReadString(0, name));
    ASSERT_TRUE(reader.ReadObject(0, r));
    EXPECT_EQ(name, "entry" + std::to_string(i));
    EXPECT_EQ(r.number, static_cast<int32_t>(i) * 10);
  }
}

// An object with nothing to write, and one that reads only some of its fields.
struct Empty final : ISerializable {
  void Serialize(CSerializer&) const override {}
  void Deserialize(CSerializer&) override {}
};
struct NumberOnly final : ISerializable {
  int32_t number = 0;
  // NumberOnly writes nothing; it is only read, from data written by a Record, to leave some
  // fields unread.
  void Serialize(CSerializer&) const override {}
  void Deserialize(CSerializer& s) override { s.ReadInt32(1, number); }
};

// Siblings and nested objects, some empty, in one parent.
struct Family final : ISerializable {
  Record first{1, "one", true};
  Outer nested;
  Record last{3, "three", false};
  void Serialize(CSerializer& s) const override {
    // Empty objects write no data, so those under keys 1 and 3 start at the same offset as the
    // sibling after them, and those under keys 5 and 6 start at the same offset as each other and
    // as key 7.
    s.WriteObject(1, Empty{});
    s.WriteObject(2, first);
    s.WriteObject(3, Empty{});
    s.WriteObject(4, nested);
    s.WriteObject(5, Empty{});
    s.WriteObject(6, Empty{});
    s.WriteObject(7, last);
  }
  // The test drives reading by hand through BeginReadObject, so Deserialize does nothing.
  void Deserialize(CSerializer&) override {}
};

TEST(Serializer, EmptyObjectsAreToldApartFromTheSiblingsAfterThem) {
  Family family;
  family.nested.inner = Record{21, "inner", true};
  family.nested.own = 22;
  CSerializer writer;
  writer.WriteObject(9, family);
  const MemoryPtr body = writer.Finish();
  // Every order of reading finds each object's own fields.
  for (const std::vector<uint32_t>& order :
       {std::vector<uint32_t>{7, 4, 2}, {2, 4, 7}, {1, 2, 3, 4, 5, 6, 7}, {6, 5, 4, 3, 2, 1, 7}}) {
    // Each order gets a fresh reader on a new CMemory of the same bytes, so no state from an
    // earlier order carries over; the orders skip the empty objects, read them in sequence, or
    // read them backwards.
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(Copy(body)));
    // Opens the Family's scope; keys 1 to 7 are looked up inside it.
    ASSERT_TRUE(reader.BeginReadObject(9));
    for (uint32_t key : order) {
      SCOPED_TRACE(testing::Message() << "key " << key);
      if (key == 2 || key == 7) {
        Record loaded;
        ASSERT_TRUE(reader.ReadObject(key, loaded));
        EXPECT_EQ(loaded.number, key == 2 ? 1 : 3);
        EXPECT_EQ(loaded.text, key == 2 ? "one" : "three");
      } else if (key == 4) {
        Outer loaded;
        ASSERT_TRUE(reader.ReadObject(4, loaded));
        EXPECT_EQ(loaded.inner.number, 21);
        EXPECT_EQ(loaded.inner.text, "inner");
        EXPECT_EQ(loaded.own, 22);
      } else {
        Empty empty;
        ASSERT_TRUE(reader.ReadObject(key, empty));
        // Nothing of a sibling is visible inside an empty object.
        ASSERT_TRUE(reader.BeginReadObject(key));
        int32_t number = -1;
        EXPECT_FALSE(reader.ReadInt32(1, number));
        // Each BeginReadObject needs a matching EndReadObject to return to the enclosing scope.
        reader.EndReadObject();
      }
    }
    reader.EndReadObject();
  }
}

TEST(Serializer, LeavingAnObjectGoesPastAllOfItWhateverWasRead) {
  // Elements without keys: the next one is read where the last one ended,
  // so each object must be left at its end, not after its last field read.
  CSerializer writer;
  writer.WriteCount(1, 3);
  for (int i = 0; i < 3; ++i) {
    writer.WriteString(0, "entry" + std::to_string(i));
    Outer outer;
    outer.inner = Record{i, "text", true};
    outer.own = 100 + i;
    writer.WriteObject(0, outer);
    // The Empty after each Outer sits at the Outer's end, so it is found only if leaving the Outer
    // jumps to that end.
    writer.WriteObject(0, Empty{});
  }
  writer.WriteInt32(2, 77);
  CSerializer reader;
  ASSERT_FALSE(reader.Attach(writer.Finish()));
  uint32_t count = 0;
  ASSERT_TRUE(reader.ReadCount(1, count, 8));
  ASSERT_EQ(count, 3u);
  for (uint32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(testing::Message() << "element " << i);
    std::string name;
    ASSERT_TRUE(reader.ReadString(0, name));
    EXPECT_EQ(name, "entry" + std::to_string(i));
    // Reads only the inner record's number, skipping the rest of both objects.
    ASSERT_TRUE(reader.BeginReadObject(0));
    NumberOnly inner;
    ASSERT_TRUE(reader.ReadObject(1, inner));
    EXPECT_EQ(inner.number, static_cast<int32_t>(i));
    // The inner Record's text and flag and the Outer's own key 2 were never read, yet leaving must
    // move past all of them.
    reader.EndReadObject();
    Empty empty;
    // Had leaving stopped after the last field read, this positional read would land inside the
    // Outer instead of on the Empty.
    ASSERT_TRUE(reader.ReadObject(0, empty));
  }
  int32_t after = 0;
  // Key 2 is looked up in the root scope, after all the positional elements.
  ASSERT_TRUE(reader.ReadInt32(2, after));
  EXPECT_EQ(after, 77);
}

TEST(Serializer, PlainModeIsSequentialWithoutIndex) {
  // Passing true selects plain mode: no index, with values written back to back.
  CSerializer writer(true);
  writer.WriteInt32(5, 1);
  writer.WriteString(6, "ab");
  MemoryPtr body = writer.Finish();
  // The body is the int32, then the string as a 32-bit length followed by its two bytes.
  ASSERT_EQ(body->GetLength(), 4 + 4 + 2);
  CSerializer reader(true);
  ASSERT_FALSE(reader.Attach(body));
  int32_t v = 0;
  std::string s;
  ASSERT_TRUE(reader.ReadInt32(99, v));  // keys mean nothing in plain mode
  ASSERT_TRUE(reader.ReadString(0, s));
  EXPECT_EQ(v, 1);
  EXPECT_EQ(s, "ab");
  EXPECT_FALSE(reader.ReadInt32(0, v));  // past the end
  EXPECT_EQ(v, 1);
  // Finish returns nullptr for a plain writer that has nothing written.
  EXPECT_TRUE(CSerializer(true).Finish() == nullptr);
}

TEST(Serializer, DamagedCountsAndLengthsAreRefused) {
  CSerializer writer(true);
  writer.WriteUInt32(0, 0x7FFFFFF0);  // a string length far beyond the data
  writer.WriteUInt32(0, 0xFFFFFFFF);  // a count far beyond the data
  MemoryPtr body = writer.Finish();
  CSerializer reader(true);
  ASSERT_FALSE(reader.Attach(body));
  std::string s = "keep";
  // A refused read consumes nothing, so the position stays 0 and s keeps its value.
  EXPECT_FALSE(reader.ReadString(0, s));
  EXPECT_EQ(s, "keep");
  EXPECT_EQ(reader.GetPosition(), 0);
  std::vector<std::string> list{"keep"};
  reader.ReadBytes(&s[0], 0);
  uint32_t skip = 0;
  // Consumes the first value so that the next read starts at the count.
  ASSERT_TRUE(reader.ReadUInt32(0, skip));
  // The count 0xFFFFFFFF cannot fit in the remaining data, so the read fails and list keeps its
  // one element.
  EXPECT_FALSE(reader.ReadStrings(0, list));
  EXPECT_EQ(list.size(), 1u);
}

TEST(Serializer, BadIndexIsRejected) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Each case is a whole body: its last four bytes are the trailer giving the index offset. "scope
  // count too large" claims 0x0FFFFFFF scopes in a 4-byte index, and "key count too large" claims
  // 9 keys with no room for them. "key offset past data" has one entry (key 1, offset 9), while no
  // data precedes the index.
  const Case cases[] = {
      {"too short", {1, 2, 3}},
      {"trailer past end", {0, 0, 0, 0, 0xFF, 0, 0, 0}},
      {"scope count too large", {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}},
      {"key count too large", {1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}},
      {"key offset past data", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0,
                                0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    CSerializer reader;
    // Attach returns true for every case, refusing the body.
    EXPECT_TRUE(reader.Attach(std::make_shared<CMemory>(c.bytes.data(),
                                                        static_cast<int32_t>(c.bytes.size()))))
        << c.what;
  }
}

TEST(Serializer, WrittenBodyReadsBackAfterCopy) {
  Record r{3, "copy", true};
  CSerializer writer;
  writer.WriteObject(2, r);
  CSerializer reader;
  // Reading from a new CMemory of the same bytes shows that the body holds everything needed on
  // its own.
  ASSERT_FALSE(reader.Attach(Copy(writer.Finish())));
  Record loaded;
  ASSERT_TRUE(reader.ReadObject(2, loaded));
  EXPECT_TRUE(loaded.flag);
  EXPECT_EQ(loaded.text, "copy");
}

}  // namespace
}  // namespace velmora
