// Starts the trusted clock from the servers in settings.json (window and screenshot runs only:
// headless simulations stay offline and on the system clock).
#pragma once

namespace td {

void InstallTrustedClock();

}  // namespace td
