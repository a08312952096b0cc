/*
 * Waits at most kTransferWait, and only when something is in flight.
 */
#include "app/play/TransferWait.h"

#include "platform/net/HttpClient.h"

namespace Quorlin::Play {

void WaitForTransfers() {
    if (Platform::HttpClient::InFlight() > 0) Platform::HttpClient::WaitIdle(kTransferWait);
}

} // namespace Quorlin::Play
