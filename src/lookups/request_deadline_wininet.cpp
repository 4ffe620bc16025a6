#include "lookups/request_deadline_wininet.h"

#include <windows.h>
#include <wininet.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace zerlith {

namespace {

using Watched = RequestDeadline::Watched;

// The requests under way, earliest deadline first, and the one thread that closes each
// request whose time is up. Made by the first request and never ended, like the internet
// handle: a worker still fetching while the process ends never finds it gone.
class DeadlineWatch {
  public:
    static DeadlineWatch& instance() {
        // A function-local static: made exactly once, also when two threads fetch first at
        // the same moment; if the thread cannot be started, the next request tries again.
        static DeadlineWatch* const watch = new DeadlineWatch;
        return *watch;
    }

    // The watch is woken only for a deadline before the one it waits for: a fetch after
    // fetch with the same limits adds no switch to the watch thread.
    void add(Watched& watched) {
        bool sooner = false;
        {
            const std::lock_guard lock(mutex_);
            requests_.insert(&watched);
            sooner = watched.until < wake_at_;
        }
        if (sooner)
            changed_.notify_one();
    }

    // Takes the request off the watch; true when the watch had not closed it.
    bool remove(Watched& watched) {
        const std::lock_guard lock(mutex_);
        requests_.erase(&watched);
        return !watched.closed;
    }

    bool open(const Watched& watched) {
        const std::lock_guard lock(mutex_);
        return !watched.closed;
    }

  private:
    struct EarliestFirst {
        bool operator()(const Watched* a, const Watched* b) const {
            return a->until != b->until ? a->until < b->until : a < b;
        }
    };

    DeadlineWatch() : thread_([this] { watch(); }) { thread_.detach(); }

    // The handle is closed under the lock that open() takes, so no call starts on a closed
    // handle once open() has seen it closed. A call that passed open() just before the close
    // meets a handle WinINet has closed, and fails as a call cut off by it does. With no
    // request left, the watch still wakes when it meant to (the next request's deadline is
    // later, as a rule), and only then sleeps until a request comes.
    [[noreturn]] void watch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            const RequestDeadline::Clock::time_point now = RequestDeadline::Clock::now();
            while (!requests_.empty() && (*requests_.begin())->until <= now) {
                Watched* due = *requests_.begin();
                requests_.erase(requests_.begin());
                due->closed = true;
                InternetCloseHandle(due->request);
            }
            if (!requests_.empty())
                wake_at_ = (*requests_.begin())->until;
            else if (wake_at_ <= now)
                wake_at_ = RequestDeadline::Clock::time_point::max();
            if (wake_at_ == RequestDeadline::Clock::time_point::max())
                changed_.wait(lock);
            else
                changed_.wait_until(lock, RequestDeadline::Clock::time_point(wake_at_));
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<Watched*, EarliestFirst> requests_;
    RequestDeadline::Clock::time_point wake_at_ = RequestDeadline::Clock::time_point::max();
    std::thread thread_;
};

}  // namespace

RequestDeadline::RequestDeadline(HINTERNET request, Clock::time_point until)
    : watched_{request, until} {
    DeadlineWatch::instance().add(watched_);
}

RequestDeadline::~RequestDeadline() {
    if (DeadlineWatch::instance().remove(watched_))
        InternetCloseHandle(watched_.request);
}

bool RequestDeadline::enter() {
    return DeadlineWatch::instance().open(watched_);
}

}  // namespace zerlith
