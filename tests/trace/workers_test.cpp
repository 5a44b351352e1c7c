#include "trace/workers.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/heap.h"
#include "support/threads.h"

namespace {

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

TEST(Workers, OneThreadStartsNone) {
  const int before = Tasks();
  Workers pool(1);
  EXPECT_EQ(pool.Started(), 0);
  Noting job;
  {
    Workers::Crew crew(pool, 4, job);
    EXPECT_EQ(crew.Started, 0);
  }
  EXPECT_EQ(job.Count(), 0u);
  EXPECT_EQ(Tasks(), before);
}

TEST(Workers, EachThreadRunsEachJobOnceAndStaysForTheNext) {
  Workers pool(5);
  ASSERT_EQ(pool.Started(), 4);
  int tasks = 0;
  for (int round = 0; round < 3; ++round) {
    Noting job;
    {
      Workers::Crew crew(pool, 4, job);
      ASSERT_EQ(crew.Started, 4);
      ASSERT_TRUE(WaitFor([&] { return job.Count() == 4; })) << job.Count() << " ran it";
    }
    std::set<std::thread::id> distinct(job.Threads.begin(), job.Threads.end());
    EXPECT_EQ(distinct.size(), 4u) << "a thread ran the job twice";
    EXPECT_EQ(distinct.count(std::this_thread::get_id()), 0u);
    if (round == 0) tasks = Tasks();
    EXPECT_EQ(Tasks(), tasks) << "the same threads serve every job";
  }
}

// The first thread is started away from its maker's processor, then given back the maker's
// whole set, and the threads it starts inherit that: no thread stays bound elsewhere.
TEST(Workers, EveryThreadMayRunWhereItsMakerMay) {
  cpu_set_t mine;
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  Workers pool(5);
  ASSERT_EQ(pool.Started(), 4);
  std::mutex lock;
  std::vector<cpu_set_t> sets;
  auto job = [&] {
    cpu_set_t theirs;
    CPU_ZERO(&theirs);
    sched_getaffinity(0, sizeof theirs, &theirs);
    std::lock_guard<std::mutex> hold(lock);
    sets.push_back(theirs);
  };
  {
    Workers::Crew crew(pool, 4, job);
    ASSERT_TRUE(WaitFor([&] {
      std::lock_guard<std::mutex> hold(lock);
      return sets.size() == 4;
    }));
  }
  for (const cpu_set_t& theirs : sets)
    EXPECT_TRUE(CPU_EQUAL(&theirs, &mine)) << CPU_COUNT(&theirs) << " of " << CPU_COUNT(&mine);
}

TEST(Workers, AJobForFewerThreadsThanThePoolHasRunsOnThatMany) {
  Workers pool(7);
  std::atomic<int> ran{0};
  auto job = [&] { ++ran; };
  {
    Workers::Crew crew(pool, 2, job);
    EXPECT_EQ(crew.Started, 2);
    ASSERT_TRUE(WaitFor([&] { return ran == 2; }));
    // The other threads had the time to take it, had they been offered it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(ran, 2);
}

TEST(Workers, TheCrewWaitsForThoseInTheJob) {
  Workers pool(4);
  std::atomic<int> inside{0}, finished{0};
  std::atomic<bool> go{false};
  auto job = [&] {
    ++inside;
    while (!go) std::this_thread::yield();
    ++finished;
  };
  std::thread releaser;
  {
    Workers::Crew crew(pool, 3, job);
    ASSERT_TRUE(WaitFor([&] { return inside == 3; }));
    releaser = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      go = true;
    });
  }
  EXPECT_EQ(finished, 3) << "the crew went before its threads had left the job";
  releaser.join();
}

// A first pool, so that a thread that a sanitizer starts with the process's first thread is
// among those counted before.
int TasksBesidesAPool() {
  { Workers first(2); }
  return Tasks();
}

TEST(Workers, ThePoolEndsItsThreads) {
  const int before = TasksBesidesAPool();
  {
    Workers pool(9);
    ASSERT_TRUE(WaitFor([&] { return Tasks() == before + 8; })) << Tasks() - before;
    Noting job;
    Workers::Crew crew(pool, 8, job);
  }
  EXPECT_TRUE(WaitFor([&] { return Tasks() == before; })) << Tasks() - before;
}

// A pool ended at once, while its threads are still being started, and one ended while a
// thread has not yet come to its job.
TEST(Workers, APoolEndedEarlyEndsAllItsThreads) {
  const int before = TasksBesidesAPool();
  for (int i = 0; i < 20; ++i) {
    Workers pool(16);
    if (i % 2) {
      Noting job;
      Workers::Crew crew(pool, 15, job);
    }
  }
  EXPECT_TRUE(WaitFor([&] { return Tasks() == before; })) << Tasks() - before;
}

TEST(Workers, AChildOfForkHasNoneOfTheParentsThreads) {
  if (ThreadSanitizer) GTEST_SKIP() << "ThreadSanitizer starts no thread in a child of fork";
  auto pool = std::make_unique<Workers>(4);
  Noting first;
  {
    Workers::Crew crew(*pool, 3, first);
    ASSERT_TRUE(WaitFor([&] { return first.Count() == 3; }));
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);  // a child that hangs ends by the signal
    if (pool->Started() != 0) _exit(10);
    Noting job;
    {
      Workers::Crew crew(*pool, 3, job);
      if (crew.Started != 0) _exit(11);
    }
    pool.reset();  // returns: the threads it would end are not there
    Workers own(4);
    {
      Workers::Crew crew(own, 3, job);
      if (!WaitFor([&] { return job.Count() == 3; })) _exit(12);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: the parent's threads counted, 11: a crew of them, "
                                       "12: a pool of its own did not run the job";
}

// Starting threads adds nothing to the address space but their stacks: the C library gives
// them no arena of its own.
TEST(Workers, StartingThreadsMapsOnlyTheirStacks) {
  if (!HeapGuarded || ThreadSanitizer)
    GTEST_SKIP() << "the sanitizers map memory of their own for every thread";
  auto Mappings = [] {
    FILE* f = fopen("/proc/self/maps", "r");
    int n = 0;
    for (int c; (c = fgetc(f)) != EOF;) n += c == '\n';
    fclose(f);
    return n;
  };
  const int before = Mappings();
  Workers pool(9);
  Noting job;
  {
    Workers::Crew crew(pool, 8, job);
    ASSERT_TRUE(WaitFor([&] { return job.Count() == 8; }));
  }
  // A stack and its guard page each; an arena would add two more.
  EXPECT_LE(Mappings() - before, 2 * 8 + 2) << Mappings() - before;
}

}  // namespace
