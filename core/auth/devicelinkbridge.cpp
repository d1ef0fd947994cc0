/*
 * A coroutine that returns at once, doing no work before completing.
 */
#include "core/auth/devicelinkbridge.h"

namespace marqen::auth {

QCoro::Task<> DeviceLinkBridge::initialize()
{
    co_return;
}

} // namespace marqen::auth
