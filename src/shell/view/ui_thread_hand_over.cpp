#include "shell/view/ui_thread_hand_over.h"

#include <utility>

namespace zerlith {

UiThreadHandOver::UiThreadHandOver() : ui_thread_(std::this_thread::get_id()) {}

UiThreadHandOver::~UiThreadHandOver() {
    close();
}

bool UiThreadHandOver::is_current() const {
    return std::this_thread::get_id() == ui_thread_;
}

bool UiThreadHandOver::run(std::function<void()> operation) {
    if (is_current()) {
        operation();
        return true;
    }
    std::future<bool> ran;
    {
        const std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        queue_.push_back({std::move(operation), {}});
        ran = queue_.back().ran.get_future();
        // One wake-up at a time: a wake-up for every operation would pile up behind busy
        // workers, and a toolkit delivers all those asked for before it starts on them in one
        // go, reading no input meanwhile. Asked for under the lock: close() takes the same
        // lock, so once it has returned no worker wakes the toolkit's part any more and it
        // may be destroyed.
        if (!wake_up_posted_) {
            wake_up_posted_ = true;
            post_wake_up();
        }
    }
    return ran.get();
}

void UiThreadHandOver::drain() {
    // Only the operations queued when it begins; an operation handed over meanwhile asks for
    // the next wake-up, which the toolkit delivers after the input and timers that came in
    // meanwhile.
    std::size_t queued_at_start = 0;
    {
        const std::lock_guard lock(mutex_);
        wake_up_posted_ = false;
        queued_at_start = queue_.size();
    }
    for (; queued_at_start > 0; --queued_at_start) {
        Pending next;
        {
            const std::lock_guard lock(mutex_);
            if (closed_ || queue_.empty())
                return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        next.operation();
        next.ran.set_value(true);
    }
}

void UiThreadHandOver::close() {
    std::deque<Pending> dropped;
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
    }
    for (Pending& pending : dropped)
        pending.ran.set_value(false);
}

std::size_t UiThreadHandOver::waiting() const {
    const std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace zerlith
