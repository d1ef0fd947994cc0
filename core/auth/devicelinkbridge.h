#pragma once

#include <qcoro/qcorotask.h>

namespace marqen::auth {

// Where a platform hands an opened device-link to the program (a phone's deep link). Desktop systems open no
// such links, so there is nothing to do here.
class DeviceLinkBridge
{
public:
    // Called once after the start-up screen has navigated; completes at once.
    QCoro::Task<> initialize();
};

} // namespace marqen::auth
