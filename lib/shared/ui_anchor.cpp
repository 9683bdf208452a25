// Anchor translation unit so the user-interface library always has at least one object.
namespace velmora {
int uiAnchor() { return 0; }
}  // namespace velmora
