/*
 * Reports progress, position and fund updates to the host by pairing each callback object
 * operation with the table entry of the same name.
 */
#include "ZQHostChannel.h"

void CZQHostChannel::NotifyProgress(bool done, double percent, const char* text) {
    Forward(&IZQTradeSpi::OnProgress, &ZQMsgCallBackTable::OnProgress, done, percent, text);
}

void CZQHostChannel::NotifyPosition(const ZQPositionInfo* position) {
    Forward(&IZQTradeSpi::OnPosition, &ZQMsgCallBackTable::OnPosition, position);
}

void CZQHostChannel::NotifyFund(const ZQFundInfo* fund) {
    Forward(&IZQTradeSpi::OnFund, &ZQMsgCallBackTable::OnFund, fund);
}
