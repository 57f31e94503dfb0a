// Named points of the work that must survive the program being stopped dead, where a drill can stop it.
#pragma once

namespace shell {

// The environment variable that names the point at which the program stops.
inline constexpr char kKillAtVariable[] = "DERADO7RE_KILL_AT";

// When DERADO7RE_KILL_AT names `step`, the process kills itself here with
// SIGKILL, as a power cut or "kill -9" would stop it: no destructor, no
// rollback, no flush. The drills that prove a posting whole or absent at
// every step use it; unset, it costs a comparison.
void drillPoint(const char* step);

}  // namespace shell
