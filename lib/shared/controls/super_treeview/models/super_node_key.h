#pragma once

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <type_traits>

namespace velmora {

// Identity of a tree node: its id together with its node type. Each module uses an enumeration of
// its own for the types (the document tree: tenant and folder); the key keeps the enumerator's value,
// so the same id may appear once per type.
struct SuperNodeKey {
  int64_t id = 0;
  int type = 0;

  constexpr SuperNodeKey() = default;
  constexpr SuperNodeKey(int64_t id, int type) : id(id), type(type) {}
  template <typename T>
  requires std::is_enum_v<T>
  constexpr SuperNodeKey(int64_t id, T type) : id(id), type(static_cast<int>(type)) {}

  template <typename T>
  requires std::is_enum_v<T>
  constexpr T typeAs() const { return static_cast<T>(type); }

  friend constexpr bool operator==(const SuperNodeKey&, const SuperNodeKey&) = default;

  QString toString() const { return QStringLiteral("NodeKey(id: %1, type: %2)").arg(id).arg(type); }
};

inline size_t qHash(const SuperNodeKey& key, size_t seed = 0) {
  return qHashMulti(seed, static_cast<qint64>(key.id), key.type);
}

}  // namespace velmora

template <>
struct std::hash<velmora::SuperNodeKey> {
  size_t operator()(const velmora::SuperNodeKey& key) const noexcept { return velmora::qHash(key, 0); }
};
