#pragma once
// A real run in the real window with its data files, against the nine services on the
// loopback server acting as the proxy, one of which answers with a hostile behaviour
// (hostile_servers.h); it counts the requests and tells how each hostile connection ended.

#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hostile_servers.h"
#include "lookups/lookup_procedure.h"
#include "lookups/lookup_table.h"
#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/qt/main_window.h"
#include "shell/qt/ui_thread.h"
#include "support/environment.h"
#include "support/loopback_http_server.h"
#include "support/service_pages.h"
#include "support/started_window.h"
#include "support/temp_folder.h"

namespace zerlith::testing {

// Only a hang runs into this.
inline constexpr int kHangMs = 180000;

inline std::size_t index_of(LookupRow row) {
    return static_cast<std::size_t>(row);
}

inline FetchLimits limits_with(std::chrono::milliseconds idle, std::chrono::milliseconds total) {
    FetchLimits limits;
    limits.connect_timeout = std::chrono::seconds(5);
    limits.idle_timeout = idle;
    limits.total_timeout = total;
    return limits;
}

struct HostileService : ProxyFreeTest {
    TempFolder folder;
    std::string data = folder / "data";
    DataFiles files;
    DataFileState state{files};
    UiThread ui;
    std::optional<MainWindow> window;

    std::map<std::string, std::string> pages = [] {
        auto all = service_pages("a.com");
        all.merge(service_pages("b.net"));
        return all;
    }();
    std::string hostile_url;
    hostile::Behaviour behaviour;
    std::optional<LoopbackHttpServer> services;

    std::mutex mutex;
    std::condition_variable ended_changed;
    std::vector<bool> hostile_ended;  // one per hostile request, once its handler is done

    void SetUp() override {
        ProxyFreeTest::SetUp();
        std::filesystem::create_directory(data);
    }
    ~HostileService() override { ui.close(); }

    // The server starts only now, so that its threads see the hostile URL and behaviour.
    void serve(LookupRow row, const std::string& domain, hostile::Behaviour hostile) {
        hostile_url = lookup_url(lookup_table()[index_of(row)], domain);
        ASSERT_EQ(pages.count(hostile_url), 1u) << hostile_url;
        behaviour = std::move(hostile);
        services.emplace([this](const ReceivedRequest& r, Connection& c) {
            const auto page = pages.find(r.target);
            if (r.target != hostile_url) {
                c.send(page == pages.end() ? http_response(404, "unknown")
                                           : http_response(200, page->second));
                return;
            }
            const bool ended = behaviour(r, page->second, c);
            const std::lock_guard lock(mutex);
            hostile_ended.push_back(ended);
            ended_changed.notify_all();
        });
        use_http_proxy(services->base_url());
    }

    void start_window() {
        start_as_the_program_does(window, ui, state, folder.path().string()).show();
    }
    Text text_of(Control control) { return window->view().read_control_text(control); }

    // Runs the work on a thread of its own while this thread carries out its view operations;
    // true when the work ended and its thread was joined.
    bool run_to_its_end(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done.load(); }, kHangMs)) {
            worker.detach();  // stuck: the test fails, the thread is left behind
            return false;
        }
        worker.join();
        return true;
    }

    // Every handler of a hostile request has returned, and how each connection ended.
    std::vector<bool> hostile_connections_ended(std::size_t count) {
        std::unique_lock lock(mutex);
        ended_changed.wait_for(lock, std::chrono::milliseconds(kHangMs),
                               [&] { return hostile_ended.size() >= count; });
        return hostile_ended;
    }

    std::size_t requests_of(const std::string& url) {
        std::size_t count = 0;
        for (const ReceivedRequest& r : services->requests())
            count += r.target == url ? 1u : 0u;
        return count;
    }
};

}  // namespace zerlith::testing
