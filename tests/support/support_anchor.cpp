// Anchor translation unit so the support library always has at least one object.
namespace velmora::test {
int supportAnchor() { return 0; }
}  // namespace velmora::test
