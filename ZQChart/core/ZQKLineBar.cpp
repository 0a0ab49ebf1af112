/*
 * Shifts base_ by as many bars as enter or leave at the front.
 */
#include "ZQKLineBar.h"

void CZQKLineBarList::Prepend(const std::vector<ZQKLineBar>& older) {
    if (older.empty()) return;
    bars_.insert(bars_.begin(), older.begin(), older.end());
    base_ += static_cast<std::int32_t>(older.size());
}

void CZQKLineBarList::RemoveFirstBar() {
    if (bars_.empty()) return;
    bars_.erase(bars_.begin());
    // Erasing moved each remaining bar down one position.
    --base_;
}
