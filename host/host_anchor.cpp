// Anchor translation unit so the host library always has at least one object.
namespace velmora::host {
int hostAnchor() { return 0; }
}  // namespace velmora::host
