#include "store/PassingsJournal.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <thread>

#include "core/TickCount.h"

namespace corvalen {
namespace {

constexpr char kMagic[2] = {'C', 'P'};
// A file cut back holds this start's Opening entry only; it is cut once it holds this many
// entries the database has, not at every lap, which would rewrite its first block each time.
constexpr int64_t kCutBackEntries = 64;
// Refused laps come only at a full table; the journal keeps the latest this many of them.
constexpr std::size_t kKeptRefused = 10000;
// One below the device thread's.
constexpr int kWriterPriority = 4;

void Put(std::string& out, std::size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

uint64_t Get(const char* in, std::size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i)
    value |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]))
             << (8 * i);
  return value;
}

// A torn entry (a power cut in the middle of a write) is told by its check, not taken as a lap.
uint32_t Check(const char* bytes, std::size_t size) {
  uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 16777619u;
  }
  return hash;
}

int64_t WallNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool Passing::IsLap() const {
  switch (kind) {
    case Kind::Serial:
      return value == '@';
    case Kind::Switch:
      return (value & 1) != 0;
    case Kind::Press:
      return true;
    case Kind::Opening:
    case Kind::Refused:
      break;
  }
  return false;
}

bool Passing::IsClear() const {
  return (kind == Kind::Serial && value == '*') || (kind == Kind::Switch && (value & 2) != 0);
}

std::string PassingsJournal::Encode(const Passing& p) {
  std::string out(kEntrySize, '\0');
  out[0] = kMagic[0];
  out[1] = kMagic[1];
  out[2] = static_cast<char>(p.kind);
  out[3] = static_cast<char>(p.value);
  Put(out, 4, p.tick, 4);
  Put(out, 8, p.instance, 8);
  Put(out, 16, p.seq, 8);
  Put(out, 24, static_cast<uint64_t>(p.wallMs), 8);
  Put(out, 32, p.origin, 8);
  Put(out, kEntrySize - 4, Check(out.data(), kEntrySize - 4), 4);
  return out;
}

std::optional<Passing> PassingsJournal::Decode(const char* in) {
  if (in[0] != kMagic[0] || in[1] != kMagic[1]) return std::nullopt;
  if (Get(in, kEntrySize - 4, 4) != Check(in, kEntrySize - 4)) return std::nullopt;
  const auto kind = static_cast<uint8_t>(in[2]);
  if (kind > static_cast<uint8_t>(Passing::Kind::Refused)) return std::nullopt;
  Passing p;
  p.kind = static_cast<Passing::Kind>(kind);
  p.value = static_cast<uint8_t>(in[3]);
  p.tick = static_cast<uint32_t>(Get(in, 4, 4));
  p.instance = Get(in, 8, 8);
  p.seq = Get(in, 16, 8);
  p.wallMs = static_cast<int64_t>(Get(in, 24, 8));
  p.origin = Get(in, 32, 8);
  return p;
}

uint64_t PassingsJournal::NewInstance() {
  std::random_device random;
  const uint64_t high = random();
  return ((high << 32) | random()) | 1;  // never 0, which no start is
}

PassingsJournal::PassingsJournal(std::string path, uint64_t instance)
    : path_(std::move(path)), instance_(instance) {
  Passing opening;
  opening.instance = instance_;
  opening.tick = TickNow();
  opening.wallMs = WallNowMs();
  opening_ = Encode(opening);
}

std::shared_ptr<PassingsJournal> PassingsJournal::Start(std::string path, uint64_t instance) {
  std::shared_ptr<PassingsJournal> journal(new PassingsJournal(std::move(path), instance));
  std::thread([journal] { journal->Run(); }).detach();
  return journal;
}

PassingsJournal::~PassingsJournal() {
  if (fd_ >= 0) ::close(fd_);
}

bool PassingsJournal::Stop(int limitMs) {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  return written_.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return ended_; });
}

uint64_t PassingsJournal::Record(const DeviceEvent& event) {
  Passing p;
  p.kind = event.source == DeviceEvent::Source::Serial ? Passing::Kind::Serial
                                                       : Passing::Kind::Switch;
  p.value = event.value;
  if (!p.IsLap() && !p.IsClear()) return 0;
  p.tick = event.tick;
  p.wallMs = event.wallMs;
  p.origin = event.origin;
  return Push(p, true);
}

uint64_t PassingsJournal::RecordPress(uint32_t tick, int64_t wallMs) {
  Passing p;
  p.kind = Passing::Kind::Press;
  p.tick = tick;
  p.wallMs = wallMs;
  return Push(p, false);
}

uint64_t PassingsJournal::Push(Passing passing, bool device) {
  std::lock_guard lock(mutex_);
  passing.instance = instance_;
  passing.seq = ++lastSeq_;
  DeviceEvent event{passing.tick, passing.wallMs,
                    passing.kind == Passing::Kind::Switch ? DeviceEvent::Source::Switch
                                                          : DeviceEvent::Source::Serial,
                    passing.value, passing.origin};
  untaken_.push_back({passing.seq, device, event});
  queue_.push_back(passing);
  // Notified under the lock: the writer cannot miss it, and the lock is held for no more than
  // the push.
  wake_.notify_one();
  return passing.seq;
}

void PassingsJournal::Taken(const DeviceEvent& event) {
  std::lock_guard lock(mutex_);
  const auto same = [&](const Untaken& u) {
    return u.device && u.event.tick == event.tick && u.event.wallMs == event.wallMs &&
           u.event.source == event.source && u.event.value == event.value &&
           u.event.origin == event.origin;
  };
  const auto found = std::find_if(untaken_.begin(), untaken_.end(), same);
  if (found == untaken_.end()) return;  // not a passing: a byte that means nothing
  const uint64_t upTo = found->seq;
  std::erase_if(untaken_, [&](const Untaken& u) { return u.device && u.seq <= upTo; });
}

void PassingsJournal::TakenPress(uint64_t seq) {
  std::lock_guard lock(mutex_);
  std::erase_if(untaken_, [&](const Untaken& u) { return !u.device && u.seq == seq; });
}

void PassingsJournal::KeepRefused(uint32_t tick, int64_t wallMs) {
  std::lock_guard lock(mutex_);
  Passing p;
  p.kind = Passing::Kind::Refused;
  p.instance = instance_;
  p.seq = ++lastSeq_;
  p.tick = tick;
  p.wallMs = wallMs;
  // Acted on already (refused): it holds back no mark.
  queue_.push_back(p);
  wake_.notify_one();
}

JournalMark PassingsJournal::TakenThrough() const {
  std::lock_guard lock(mutex_);
  uint64_t through = lastSeq_;
  for (const Untaken& u : untaken_) through = std::min(through, u.seq - 1);
  return {instance_, through, false};
}

std::vector<Passing> PassingsJournal::Earlier() {
  std::unique_lock lock(mutex_);
  written_.wait(lock, [&] { return read_; });
  return earlier_;
}

void PassingsJournal::Held(JournalMark mark) {
  std::lock_guard lock(mutex_);
  if (mark.instance != instance_ || !mark.earlierHeld || mark.seq < held_.seq) return;
  held_ = mark;
  const auto keep = static_cast<int64_t>(1 + keptRefused_.load() + kCutBackEntries);
  if (held_.seq >= lastWrittenSeq_ && size_ >= keep * static_cast<int64_t>(kEntrySize)) {
    cutWanted_ = true;
    wake_.notify_one();
  }
}

void PassingsJournal::Sync() {
  int fd = -1;
  {
    std::lock_guard lock(mutex_);
    if (!read_) return;
    fd = fd_;
  }
  if (fd >= 0) ::fdatasync(fd);
}

std::size_t PassingsJournal::Unwritten() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + inFlight_;
}

bool PassingsJournal::WaitWritten(int limitMs) {
  std::unique_lock lock(mutex_);
  return written_.wait_for(lock, std::chrono::milliseconds(limitMs),
                           [&] { return queue_.empty() && inFlight_ == 0; });
}

bool PassingsJournal::Failing() const {
  std::lock_guard lock(mutex_);
  return failing_;
}

// Reads the entries earlier starts wrote; a torn last entry is cut off, so that this start's
// entries begin on an entry's boundary.
bool PassingsJournal::OpenAndRead() {
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  std::vector<Passing> earlier;
  int64_t good = 0;
  if (fd >= 0) {
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    for (std::size_t at = 0; at + kEntrySize <= bytes.size(); at += kEntrySize) {
      const std::optional<Passing> p = Decode(bytes.data() + at);
      if (!p) break;
      earlier.push_back(*p);
      NoteRefused(*p);
      good = static_cast<int64_t>(at + kEntrySize);
    }
    if (good != static_cast<int64_t>(bytes.size()) && ::ftruncate(fd, good) != 0) {
      // A torn tail that stays is harmless: this start's entries are written over it.
    }
  }
  std::lock_guard lock(mutex_);
  fd_ = fd;
  size_ = good;
  earlier_ = std::move(earlier);
  read_ = true;
  written_.notify_all();
  return fd >= 0;
}

bool PassingsJournal::WriteAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(size_ + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A part written is taken back: the whole batch is written again when the disk has room.
      if (::ftruncate(fd_, size_) != 0) {
        // The torn part stays; its checksum keeps it from being read as a passing.
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  size_ += static_cast<int64_t>(bytes.size());
  return true;
}

// This start's Opening entry and the refused laps go over the first entries, then the rest is
// cut off: a kill in between leaves entries the database holds, which the next start skips.
void PassingsJournal::CutBack() {
  std::string kept = opening_;
  for (const std::string& entry : refused_) kept += entry;
  if (::pwrite(fd_, kept.data(), kept.size(), 0) != static_cast<ssize_t>(kept.size())) return;
  if (::ftruncate(fd_, static_cast<off_t>(kept.size())) == 0)
    size_ = static_cast<int64_t>(kept.size());
}

void PassingsJournal::NoteRefused(const Passing& passing) {
  if (passing.kind != Passing::Kind::Refused) return;
  refused_.push_back(Encode(passing));
  if (refused_.size() > kKeptRefused) refused_.pop_front();
  keptRefused_ = refused_.size();
}

// The writer runs just below the device thread's real-time priority when the system grants it:
// a passing reaches the page cache within a millisecond even while the processors are busy with
// other work (a build, a video), which is what makes a kill right after it harmless.
void PassingsJournal::AskPriority() {
  sched_param param{};
  param.sched_priority = std::max(sched_get_priority_min(SCHED_RR), kWriterPriority);
  if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0) return;
  errno = 0;
  if (::nice(-5) == -1 && errno != 0) {
    // An ordinary user may not: it then runs as any thread does.
  }
}

void PassingsJournal::Run() {
  AskPriority();
  bool opened = OpenAndRead();
  bool openingWritten = false;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty() || cutWanted_ || !openingWritten; });
    std::vector<Passing> batch;
    batch.swap(queue_);
    inFlight_ = batch.size();
    const bool cut = cutWanted_;
    cutWanted_ = false;
    lock.unlock();

    if (!opened) opened = OpenAndRead();
    std::string bytes;
    if (!openingWritten) bytes = opening_;
    for (const Passing& p : batch) bytes += Encode(p);
    const bool ok = opened && WriteAll(bytes);
    if (ok) openingWritten = true;

    lock.lock();
    inFlight_ = 0;
    if (ok) {
      failing_ = false;
      if (!batch.empty()) lastWrittenSeq_ = std::max(lastWrittenSeq_, batch.back().seq);
      for (const Passing& p : batch) NoteRefused(p);
      if (cut && queue_.empty() && held_.seq >= lastWrittenSeq_) {
        lock.unlock();
        CutBack();
        lock.lock();
      }
    } else {
      // The disk refuses (full, read-only): the passings wait here, in order, and are tried
      // again every second; the database and the table have them meanwhile.
      failing_ = true;
      queue_.insert(queue_.begin(), batch.begin(), batch.end());
    }
    written_.notify_all();
    if (stopping_ && (queue_.empty() || !ok)) break;
    if (!ok) wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; });
  }
  ended_ = true;
  written_.notify_all();
}

std::vector<Passing> PassingsJournal::NotHeld(const std::vector<Passing>& earlier,
                                              const std::vector<JournalMark>& marks) {
  // Everything before the Opening entry of a start that replayed what came before it is held.
  std::size_t from = 0;
  for (const JournalMark& mark : marks) {
    if (!mark.earlierHeld) continue;
    for (std::size_t i = 0; i < earlier.size(); ++i)
      if (earlier[i].kind == Passing::Kind::Opening && earlier[i].instance == mark.instance)
        from = std::max(from, i);
  }
  const auto held = [&](const Passing& p) {
    return std::any_of(marks.begin(), marks.end(), [&](const JournalMark& m) {
      return m.instance == p.instance && p.seq <= m.seq;
    });
  };
  std::vector<Passing> left;
  std::map<std::pair<uint64_t, uint64_t>, bool> seen;  // an entry written twice after a retry
  std::vector<uint64_t> starts;
  for (std::size_t i = from; i < earlier.size(); ++i) {
    const Passing& p = earlier[i];
    if (p.kind == Passing::Kind::Opening || p.kind == Passing::Kind::Refused) continue;
    if (held(p)) continue;
    if (!seen.emplace(std::pair{p.instance, p.seq}, true).second) continue;
    if (std::find(starts.begin(), starts.end(), p.instance) == starts.end())
      starts.push_back(p.instance);
    left.push_back(p);
  }
  // Within a start, by the tick they were stamped with (a press is recorded when the window takes
  // it, a little after its stamp), counted from the start's first passing so that a wrap of the
  // tick count keeps the order.
  std::vector<Passing> ordered;
  for (uint64_t start : starts) {
    std::vector<Passing> one;
    for (const Passing& p : left)
      if (p.instance == start) one.push_back(p);
    const uint32_t base = one.front().tick;
    std::stable_sort(one.begin(), one.end(), [&](const Passing& a, const Passing& b) {
      return static_cast<int32_t>(a.tick - base) < static_cast<int32_t>(b.tick - base);
    });
    ordered.insert(ordered.end(), one.begin(), one.end());
  }
  return ordered;
}

}  // namespace corvalen
