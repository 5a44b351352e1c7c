#include "trace/workers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "platform/heap.h"

namespace {

// Threads of this process now.
int Tasks() {
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

// Waits at most ten seconds for `until` to hold.
template <class Until>
bool WaitFor(Until until) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!until()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A job that notes which threads run it.
struct Noting {
  std::mutex Lock;
  std::multiset<std::thread::id> Threads;
  void operator()() {
    std::lock_guard<std::mutex> hold(Lock);
    Threads.insert(std::this_thread::get_id());
  }
  size_t Count() {
    std::lock_guard<std::mutex> hold(Lock);
    return Threads.size();
  }
};

TEST(Crew, EachThreadRunsTheJobOnceAndStaysForTheNext) {
  for (int round = 0; round < 3; ++round) {
    // Woken ahead of a job or not, each thread takes it once.
    if (round == 1) WakeFrameWorkers();
    Noting job;
    {
      Crew crew(4, job);
      ASSERT_EQ(crew.Started, 4);
      ASSERT_TRUE(WaitFor([&] { return job.Count() == 4; })) << job.Count() << " ran it";
    }
    std::set<std::thread::id> distinct(job.Threads.begin(), job.Threads.end());
    EXPECT_EQ(distinct.size(), 4u) << "a thread ran the job twice";
    EXPECT_EQ(distinct.count(std::this_thread::get_id()), 0u);
  }
  const int kept = KeptFrameWorkers(), tasks = Tasks();
  EXPECT_GE(kept, 4);
  Noting again;
  {
    Crew crew(4, again);
    ASSERT_TRUE(WaitFor([&] { return again.Count() == 4; }));
  }
  EXPECT_EQ(KeptFrameWorkers(), kept) << "threads kept are used again";
  EXPECT_EQ(Tasks(), tasks);
}

TEST(Crew, TheCrewWaitsForThoseInTheJob) {
  std::atomic<int> inside{0}, finished{0};
  std::atomic<bool> go{false};
  auto job = [&] {
    ++inside;
    while (!go) std::this_thread::yield();
    ++finished;
  };
  std::thread releaser;
  {
    Crew crew(3, job);
    ASSERT_TRUE(WaitFor([&] { return inside == 3; }));
    releaser = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      go = true;
    });
  }
  EXPECT_EQ(finished, 3) << "the crew went before its threads had left the job";
  releaser.join();
}

TEST(Crew, StartedEarlyTheThreadsAreThereForTheJob) {
  const int before = Tasks();
  StartFrameWorkers(6);
  ASSERT_TRUE(WaitFor([] { return KeptFrameWorkers() >= 6; })) << KeptFrameWorkers();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(KeptFrameWorkers(), 6) << "as many threads as asked for";
  const int tasks = Tasks();
  EXPECT_EQ(tasks, before + 6);
  Noting job;
  {
    Crew crew(6, job);
    ASSERT_TRUE(WaitFor([&] { return job.Count() == 6; }));
  }
  EXPECT_EQ(Tasks(), tasks) << "no thread is started for the job";
}

TEST(Crew, AChildOfForkStartsThreadsOfItsOwn) {
  StartFrameWorkers(3);
  ASSERT_TRUE(WaitFor([] { return KeptFrameWorkers() >= 3; }));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);  // a child that hangs ends by the signal
    if (KeptFrameWorkers() != 0) _exit(10);
    Noting job;
    {
      Crew crew(3, job);
      if (!WaitFor([&] { return job.Count() == 3; })) _exit(11);
    }
    _exit(KeptFrameWorkers() >= 3 ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: the parent's threads counted, 11: the job did not "
                                       "run on three threads, 12: no threads kept";
}

}  // namespace

// A wait sees a change made by another thread, while it stays awake and after it has gone to
// sleep between its looks.
TEST(WaitAwake, SeesAChangeAwakeAndAfterTheAwakeTime) {
  for (const auto after :
       {std::chrono::milliseconds(1), AwakeWait + std::chrono::milliseconds(30)}) {
    std::atomic<bool> ready{false};
    std::thread setter([&] {
      std::this_thread::sleep_for(after);
      ready = true;
    });
    WaitAwake([&] { return ready.load(); });
    EXPECT_TRUE(ready.load());
    setter.join();
  }
  std::atomic<bool> never{false};
  EXPECT_FALSE(StayAwake([&] { return never.load(); })) << "awake only for a while";
}

// The threads of the process, starting threads of its own, add nothing to the address space
// but their stacks: the C library gives them no arena of its own.
TEST(Crew, StartingThreadsMapsOnlyTheirStacks) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer's allocator maps memory for every thread";
  auto Mappings = [] {
    FILE* f = fopen("/proc/self/maps", "r");
    int n = 0;
    for (int c; (c = fgetc(f)) != EOF;) n += c == '\n';
    fclose(f);
    return n;
  };
  const int before = Mappings();
  StartFrameWorkers(8);
  ASSERT_TRUE(WaitFor([] { return KeptFrameWorkers() >= 8; }));
  Noting job;
  {
    Crew crew(8, job);
    ASSERT_TRUE(WaitFor([&] { return job.Count() == 8; }));
  }
  // A stack and its guard page each; an arena would add two more.
  EXPECT_LE(Mappings() - before, 2 * 8 + 2) << Mappings() - before;
}
