#pragma once

namespace corvalen {

// Puts the calling thread on the one processor that all three links of the tick chain share.
// Waking a thread on another processor costs an inter-processor interrupt, which in a virtual
// machine is dear; three threads waking each other a thousand times a second on one processor
// cost about half as much as the same chain spread over two.
void RunOnTickCpu();

// Keeps the calling thread (the user-interface thread) off that processor when there is another
// one, so a busy window never delays a device lap's time stamp.
void KeepOffTickCpu();

}  // namespace corvalen
