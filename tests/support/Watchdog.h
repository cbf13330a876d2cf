#pragma once

// Turns a hang into a failure: a test that deadlocks would otherwise stop
// the run until its timeout. Aborts the test program when not disarmed (by
// going out of scope) within the given time.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class Watchdog
{
public:
    explicit Watchdog (const char* what, std::chrono::seconds limit = std::chrono::seconds (20))
        : thread ([this, what, limit] {
              std::unique_lock<std::mutex> lock (mutex);
              if (! wake.wait_for (lock, limit, [this] { return disarmed; }))
              {
                  std::fprintf (stderr, "Hung for %lld s: %s\n", (long long) limit.count(), what);
                  std::fflush (stderr);
                  std::abort();
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            disarmed = true;
        }
        wake.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool disarmed = false;
    std::thread thread;
};
