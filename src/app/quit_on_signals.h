// SIGTERM and SIGINT turned into an orderly quit through the event loop.
#pragma once

namespace app {

// SIGTERM and SIGINT end the program through its event loop, so that the
// database is detached in order. They are blocked in every thread (call
// before anything starts a thread: the database engine's threads must not be
// interrupted by them) and read from a descriptor by the event loop.
void blockTerminationSignals();
// Call once the application object exists.
void quitOnTerminationSignals();

}  // namespace app
