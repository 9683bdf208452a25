// Anchor translation unit so the core library always has at least one object.
namespace velmora {
int coreAnchor() { return 0; }
}  // namespace velmora
