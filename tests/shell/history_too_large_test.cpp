// A report history too large to be held: start-up says so once, in a message naming the
// file, starts that box empty and never saves that file in the run, whatever the box does
// later, while the other boxes load and save as ever. The memory runs out for real: the
// process's address space is limited (RLIMIT_AS) to a little more than it uses, below the
// history's size. The history is a sparse file, so it costs no disk.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/model/window_texts.h"
#include "shell/program/startup.h"
#include "shell/qt/main_window.h"
#include "shell/qt/message_box.h"
#include "shell/qt/persisted_state_wiring.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"
#include "support/temp_folder.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZERLITH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZERLITH_SANITIZED 1
#endif
#endif

namespace zerlith {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

constexpr std::uintmax_t kHistoryBytes = std::uintmax_t{1} << 30;
constexpr rlim_t kRoomAboveUse = rlim_t{256} << 20;

// The process's address space limited to what it uses now and a little more, while it lives.
class AddressSpaceLimit {
  public:
    AddressSpaceLimit() {
        ::getrlimit(RLIMIT_AS, &old_);
        std::ifstream statm("/proc/self/statm");
        unsigned long long pages = 0;
        statm >> pages;
        rlimit limited = old_;
        limited.rlim_cur =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
            kRoomAboveUse;
        set_ = pages > 0 && ::setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &old_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool set() const { return set_; }

  private:
    rlimit old_{};
    bool set_ = false;
};

struct HistoryTooLarge : ::testing::Test {
    TempFolder folder;
    std::string data = folder / "data";
    std::string pr = data + "/pr.txt";
    std::string pr2 = data + "/pr2.txt";
    const std::string history_head = "=== a.com ===\r\n PR：3\r\n";
    UiThread ui;
    DataFiles files;
    DataFileState state{files};
    std::optional<MainWindow> window;
    std::vector<MessageBoxRequest> messages;

    void SetUp() override {
#ifdef ZERLITH_SANITIZED
        GTEST_SKIP() << "a sanitizer's own memory needs more address space than a limit leaves";
#endif
        std::filesystem::create_directory(data);
        write_file(pr, history_head);
        write_file(pr2, history_head);
        std::filesystem::resize_file(pr2, kHistoryBytes);
        set_message_box_hook([this](const MessageBoxRequest& request) {
            messages.push_back(request);
            return 0;
        });
        window.emplace(ui, &state);
        connect_persisted_state(*window, state);
    }
    void TearDown() override {
        set_message_box_hook({});
        ui.close();
    }

    ViewOperations& view() {
        return window->view();
    }

    // The batch history file keeps its size and its head: it was never saved.
    void expect_history_file_untouched() {
        EXPECT_EQ(std::filesystem::file_size(pr2), kHistoryBytes);
        std::ifstream in(pr2, std::ios::binary);
        std::string head(history_head.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, history_head);
    }
};

TEST_F(HistoryTooLarge, StartsItsBoxEmptySaysSoOnceAndNeverSavesItsFile) {
    {
        const AddressSpaceLimit limit;
        ASSERT_TRUE(limit.set());
        run_window_created_sequence(view(), state, folder.path().string());
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].from_ui_thread);
    EXPECT_EQ(messages[0].text, window_texts().histories_not_held + "\r\n" + pr2);
    EXPECT_EQ(view().read_control_text(Control::多行编辑框), "");
    EXPECT_EQ(view().read_control_text(Control::pr编辑框), history_head);
    EXPECT_EQ(view().read_control_text(Control::状态框), window_texts().started);

    // No change of the box reaches the file: neither appends nor a whole new text.
    view().append_to_edit_box(Control::多行编辑框, " 百度权重：2\r\n");
    view().set_control_text(Control::多行编辑框, "typed over");
    view().append_to_edit_box(Control::多行编辑框, " 百度权重：3\r\n");
    expect_history_file_untouched();

    // The other history is loaded and saved as ever.
    view().append_to_edit_box(Control::pr编辑框, " 百度权重：2\r\n");
    EXPECT_EQ(read_file(pr), history_head + " 百度权重：2\r\n");
}

}  // namespace
}  // namespace zerlith
