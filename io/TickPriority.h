#pragma once

namespace corvalen {

// The tick chain's threads (the timer, the relay, the poller) ask to run before ordinary threads,
// so a busy machine delays a stamp as little as it can: real-time round-robin scheduling where
// the system allows it (root, or an RLIMIT_RTPRIO limit above 0), else the highest nice level
// the limits grant, else nothing, silently. No thread is tied to a processor: when another
// program keeps one busy, the scheduler moves the chain to another. Returns what was granted.
enum class TickPriority { RealTime, Raised, Ordinary };
TickPriority AskTickPriority();

}  // namespace corvalen
