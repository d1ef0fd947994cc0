/*
 * Gives DeviceLinkBridge an initialize coroutine that completes at once and does nothing.
 */
#include "core/services/devicelinkbridge.h"

namespace marqen::services {

QCoro::Task<> DeviceLinkBridge::initialize()
{
    co_return;
}

} // namespace marqen::services
