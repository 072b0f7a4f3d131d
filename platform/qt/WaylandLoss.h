#pragma once

// Exit code 0 when the Wayland compositor goes away, as on a lost X connection: the toolkit's
// Wayland plugin (Qt 6.4) says "The Wayland connection broke..." or "The Wayland connection
// experienced a fatal error..." and then calls _exit(1), with no hook in between but its own
// warning. The program's message handler passes the warning on and ends the process with 0.
namespace WaylandLoss {

void ExitZeroWhenLost();

}  // namespace WaylandLoss
