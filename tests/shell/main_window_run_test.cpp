// Single-domain runs started from the real window, answered by a loopback server standing
// in for every service.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "shell/qt/main_window.h"
#include "shell/qt/message_box.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"
#include "support/environment.h"
#include "support/gbk.h"
#include "support/interleaving.h"
#include "support/loopback_http_server.h"
#include "support/report_blocks.h"
#include "support/service_pages.h"

namespace zerlith {
namespace {

using testing::exact_routes;
using testing::gbk;
using testing::is_interleaving;
using testing::joined;
using testing::service_pages;
using testing::single_run_block;

// Upper bound, in milliseconds, for each wait on a run or a box. qWaitFor returns false once it
// runs out, so a hung run fails its expectation instead of blocking the suite.
constexpr int kRunMs = 120000;

// One message box caught by the hook, keeping only its text and title.
struct Shown {
    Text text;
    Text title;
};

// Members are built top to bottom, so the server is listening and the routes exist before the
// window is made. The destructor closes ui before any member is destroyed.
struct SingleDomainRunFromTheWindow : testing::ProxyFreeTest {
    // Routes for both test domains, so either press can be answered. merge keeps the left-hand
    // value for any key the two maps share.
    std::map<std::string, std::string> pages = [] {
        auto all = service_pages("a.com");
        all.merge(service_pages("b.net"));
        return all;
    }();
    testing::LoopbackHttpServer services{exact_routes(pages)};
    UiThread ui;
    MainWindow window{ui};
    std::mutex mutex;
    std::vector<Shown> shown;

    void SetUp() override {
        testing::ProxyFreeTest::SetUp();
        // Points the program's HTTP traffic at the loopback server, so every service request lands
        // on its routes and is counted by requests().
        testing::use_http_proxy(services.base_url());
        // The hook replaces the real box and may be called from a run's worker thread, hence the
        // lock. Answering 0 lets the caller go on as if the box was dismissed.
        set_message_box_hook([this](const MessageBoxRequest& request) {
            const std::lock_guard lock(mutex);
            shown.push_back({request.text, request.title});
            return 0;
        });
        window.show();
    }
    // A run still going when a test ends is parked before the window goes.
    ~SingleDomainRunFromTheWindow() override { ui.close(); }

    // The hook captures this, so it is removed before the fixture's members go.
    void TearDown() override {
        set_message_box_hook({});
        testing::ProxyFreeTest::TearDown();
    }

    // Types the domain through the view, then clicks the button found by its object name, as a
    // user would.
    void press_for(const Text& domain) {
        window.view().set_control_text(Control::域名编辑框, domain);
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("pr按钮")), Qt::LeftButton);
    }
    Text report() { return window.view().read_control_text(Control::pr编辑框); }
    std::size_t shown_count() {
        const std::lock_guard lock(mutex);
        return shown.size();
    }
};

TEST_F(SingleDomainRunFromTheWindow, PressAppendsHeaderNineLinesAndFooter) {
    press_for("a.com");
    const std::string expected = joined(single_run_block("a.com"));
    // Waits only until the report is long enough, then compares it whole, so extra or wrong text
    // still fails. One run makes nine requests and raises no box.
    EXPECT_TRUE(QTest::qWaitFor([&] { return report().size() >= expected.size(); }, kRunMs));
    EXPECT_EQ(report(), expected);
    EXPECT_EQ(services.requests().size(), 9u);
    EXPECT_EQ(shown_count(), 0u);
}

TEST_F(SingleDomainRunFromTheWindow, ATooShortDomainIsRefusedAndNothingIsAppended) {
    window.view().set_control_text(Control::pr编辑框, "before");
    press_for("abc");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown_count() == 1; }, kRunMs));
    {
        const std::lock_guard lock(mutex);
        EXPECT_EQ(shown[0].text, gbk("你输入的域名不对"));
        EXPECT_EQ(shown[0].title, gbk("域名不对"));
    }
    // Lets any queued update to the report box land before the check, so an append that arrived
    // late would still be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(report(), "before");
    EXPECT_TRUE(services.requests().empty());
}

TEST_F(SingleDomainRunFromTheWindow, TwoPressesGiveTwoWholeBlocksEachInItsOwnOrder) {
    window.view().set_control_text(Control::pr编辑框, "");
    press_for("a.com");
    // The second run starts once the first has read its domain and begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !report().empty(); }, kRunMs));
    // The second run starts while the first may still be going, so their lines can interleave.
    press_for("b.net");
    const auto a = single_run_block("a.com");
    const auto b = single_run_block("b.net");
    // The report is complete once it holds both blocks, that is, the sum of their joined lengths.
    const std::size_t total = joined(a).size() + joined(b).size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return report().size() >= total; }, kRunMs));
    // is_interleaving accepts any mix of the two blocks as long as each block's lines keep their
    // own order. Two runs make 18 = 2 × 9 requests.
    EXPECT_TRUE(is_interleaving(report(), a, b));
    EXPECT_EQ(services.requests().size(), 18u);
}

}  // namespace
}  // namespace zerlith
