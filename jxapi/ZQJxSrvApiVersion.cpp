// Placeholder translation unit until the push-server client lands.
namespace jxapi {
int LibraryRevision() { return 1; }
}  // namespace jxapi
