#pragma once

namespace marqen::app {

// Says how each area's context is made for the view models QML makes: from the services of the registry QML is
// given (setQmlServiceRegistry), looked up when a view model is made. Called when that registry is set.
void provideScreenContexts();

} // namespace marqen::app
