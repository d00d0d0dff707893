/*
 * Exercises events and mutexes shared by name, and the tick callback built on them. The event
 * tests go from plain set and reset, through waits on a second thread, to a wait that also watches
 * a file descriptor. TickCallback is not handed its objects as arguments: SetTickObjects installs
 * them beforehand, and the last test takes them out again so that no later tick signals its event.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "io/KernelObjects.h"
#include "io/TickChain.h"

namespace corvalen {
namespace {

TEST(KernelObjects, OneObjectPerName) {
  auto a = CreateNamedEvent("test.same", true, false);
  auto b = CreateNamedEvent("test.same", true, false);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), CreateNamedEvent("test.other", true, false).get());
  // Both temporaries live until the end of the full expression, so the second lookup happens while
  // the first mutex still exists.
  EXPECT_EQ(CreateNamedMutex("test.m").get(), CreateNamedMutex("test.m").get());
}

TEST(KernelObjects, AutoResetIsConsumedManualResetIsNot) {
  KernelEvent autoReset(false, false), manual(true, false);
  EXPECT_FALSE(autoReset.TryWait());
  autoReset.Set();
  autoReset.Set();  // two sets before a wait merge into one signal
  EXPECT_TRUE(autoReset.TryWait());
  EXPECT_FALSE(autoReset.TryWait());

  manual.Set();
  EXPECT_TRUE(manual.TryWait());
  // Nothing else sets this event and Wait has no time limit, so it returns because the TryWait
  // above left the signal in place.
  EXPECT_TRUE(manual.Wait());
  manual.Reset();
  EXPECT_FALSE(manual.TryWait());
}

TEST(KernelObjects, CloseWakesAWaiterWithoutASignal) {
  KernelEvent event(false, false);
  // Starts as the opposite of the expected value, so the check passes only if Wait itself returned
  // false.
  bool result = true;
  std::thread waiter([&] { result = event.Wait(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  event.Close();
  // The result is a plain bool; join orders the waiter's write before the read below.
  waiter.join();
  EXPECT_FALSE(result);
  event.Set();
  EXPECT_FALSE(event.TryWait()) << "a closed event never signals again";
}

TEST(KernelObjects, SetWakesABlockedWaiter) {
  KernelEvent event(false, false);
  std::thread waiter([&] { EXPECT_TRUE(event.Wait()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  event.Set();
  waiter.join();
  EXPECT_FALSE(event.TryWait());
}

// The poller's wait between ticks: the tick, or bytes on the device, whichever comes first.
TEST(KernelObjects, WaitOrReadableTakesWhicheverComesFirst) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  KernelEvent tick(false, false);
  // The write end stays open, so the empty pipe has no end of file to report and the 10 ms run
  // out.
  EXPECT_EQ(tick.WaitOrReadable(pipe[0], 10), KernelEvent::Wake::TimedOut);

  tick.Set();
  EXPECT_EQ(tick.WaitOrReadable(pipe[0], 1000), KernelEvent::Wake::Signalled);
  EXPECT_FALSE(tick.TryWait()) << "the signal was consumed";

  ASSERT_EQ(::write(pipe[1], "@", 1), 1);
  EXPECT_EQ(tick.WaitOrReadable(pipe[0], 1000), KernelEvent::Wake::Readable);
  tick.Set();
  EXPECT_EQ(tick.WaitOrReadable(pipe[0], 1000), KernelEvent::Wake::Signalled)
      << "with both there, the signal wins";

  // The waits above left the byte in the pipe. It has to go, or the next waits would end as
  // Readable before the other threads act.
  char byte;
  ASSERT_EQ(::read(pipe[0], &byte, 1), 1);
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tick.Set();
  });
  EXPECT_EQ(tick.WaitOrReadable(pipe[0], 10000), KernelEvent::Wake::Signalled)
      << "a set while it polls wakes it";
  setter.join();

  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tick.Close();
  });
  EXPECT_EQ(tick.WaitOrReadable(pipe[0], 10000), KernelEvent::Wake::Closed);
  closer.join();
  ::close(pipe[0]);
  ::close(pipe[1]);
}

TEST(KernelObjects, MutexIsOnlyTried) {
  KernelMutex m;
  EXPECT_TRUE(m.TryLock());
  // The same thread is refused too: the mutex is not recursive.
  EXPECT_FALSE(m.TryLock());
  m.Release();
  EXPECT_TRUE(m.TryLock());
}

TEST(TickCallback, DropsTheTickWhileBusyAndSetsStartOtherwise) {
  auto start = std::make_shared<KernelEvent>(false, false);
  auto busy = std::make_shared<KernelMutex>();
  SetTickObjects(start, busy);
  ASSERT_TRUE(busy->TryLock());
  TickCallback(0, 0, 0, 0, 0);
  EXPECT_FALSE(start->TryWait());
  busy->Release();
  TickCallback(0, 0, 0, 0, 0);
  EXPECT_TRUE(start->TryWait());
  EXPECT_TRUE(busy->TryLock()) << "released after the set";
  busy->Release();
  SetTickObjects(nullptr, nullptr);
  TickCallback(0, 0, 0, 0, 0);  // nothing to signal: no effect, no crash
}

}  // namespace
}  // namespace corvalen
