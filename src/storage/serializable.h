#pragma once
// ISerializable: an object that writes its fields into a CSerializer under
// small numeric keys of its own choosing and reads them back by key. A field
// missing from older data keeps its current value, so Deserialize must start
// from a sensible state rather than expect every key.
//
// ISerializerExtension: writes and reads one foreign object type (one that
// cannot implement ISerializable itself) on behalf of the serializer.

namespace velmora {

class CSerializer;

class ISerializable {
 public:
  virtual ~ISerializable() = default;
  virtual void Serialize(CSerializer& serializer) const = 0;
  virtual void Deserialize(CSerializer& serializer) = 0;
};

class ISerializerExtension {
 public:
  virtual ~ISerializerExtension() = default;
  virtual void Write(CSerializer& serializer, const void* object) = 0;
  virtual void Read(CSerializer& serializer, void* object) = 0;
};

}  // namespace velmora
