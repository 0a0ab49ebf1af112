// Placeholder translation unit until the chart core lands.
namespace ZQChart {
int LibraryRevision() { return 1; }
}  // namespace ZQChart
