// Anchor translation unit so the fake backend library always has at least one object.
namespace velmora::fake {
int fakeAnchor() { return 0; }
}  // namespace velmora::fake
