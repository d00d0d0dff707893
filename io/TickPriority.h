#pragma once

namespace corvalen {

// The device chain's threads ask to run before ordinary threads, so that a busy machine delays a
// stamp as little as it can, and go on silently with whatever is granted. No thread is tied to a
// processor: when another program keeps one busy, the scheduler moves the chain to another.
enum class TickPriority { RealTime, Raised, Ordinary };

// The poller, which stamps the events: real-time round-robin scheduling where the system allows
// it (root, or an RLIMIT_RTPRIO limit above 0), else as AskRaisedPriority.
TickPriority AskRealTimePriority();
// The timer and the relay: the highest nice level the limits grant, down to -10. Real-time
// scheduling for all three threads, each woken a thousand times a second, costs several times
// the processor time of the poller's alone.
TickPriority AskRaisedPriority();

}  // namespace corvalen
