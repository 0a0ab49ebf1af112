// Placeholder translation unit until the trading object lands.
namespace ZQTradeApi {
int LibraryRevision() { return 1; }
}  // namespace ZQTradeApi
