// Anchor translation unit so the platform library always has at least one object.
namespace velmora::platform {
int platformAnchor() { return 0; }
}  // namespace velmora::platform
