// The saves on change of the real window: a run's appends and typing at the end are saved
// as their pieces into the file the last save wrote, or the load at start-up read; any other
// change, and an append to a file another program changed since, save the whole text. Which
// way a save went shows in the file: the whole text comes as a new file (a new inode), an
// append goes into the file that is there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QKeyEvent>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/program/startup.h"
#include "shell/qt/gbk_edit_box.h"
#include "shell/qt/main_window.h"
#include "shell/qt/persisted_state_wiring.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

std::optional<ino_t> inode_of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status.st_ino;
}

struct SavesOnChange : ::testing::Test {
    TempFolder folder;
    std::string data = folder / "data";
    std::string url = data + "/url.txt";
    std::string pr2 = data + "/pr2.txt";
    UiThread ui;
    DataFiles files;
    DataFileState state{files};
    std::optional<MainWindow> window;

    // Runs in each change of 多行编辑框 before its save.
    std::function<void()> before_batch_report_save;

    ~SavesOnChange() override { ui.close(); }

    void SetUp() override {
        std::filesystem::create_directory(data);
        write_file(url, "a.com\r\nb.net");
        write_file(pr2, "=== a.com ===\r\n PR：3\r\n");
        window.emplace(ui, &state);
        QObject::connect(&*window, &MainWindow::batchReportBoxChanged, &*window, [this] {
            if (before_batch_report_save)
                before_batch_report_save();
        });
        connect_persisted_state(*window, state);
    }

    void start() {
        run_window_created_sequence(window->view(), state, folder.path().string());
        window->show();
    }

    ViewOperations& view() { return window->view(); }
    GbkEditBox* list_box() {
        return window->findChild<GbkEditBox*>(QString::fromUtf8("多行域名编辑框"));
    }
    void type(const QString& text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(list_box(), &press);
    }
};

TEST_F(SavesOnChange, ARunsAppendsFromTheFirstOnGoIntoTheFileStartUpLoaded) {
    start();
    const std::optional<ino_t> loaded = inode_of(pr2);
    ASSERT_TRUE(loaded);
    // The loaded text has room for the run: the box does not copy it at the first append.
    const auto* box = window->findChild<GbkEditBox*>(QString::fromUtf8("多行编辑框"));
    ASSERT_NE(box, nullptr);
    const char* const bytes = box->text().data();
    for (const char* piece :
         {" 百度权重：2\r\n", " 百度快照：2026-12-1\r\n", " 百度收录：100\r\n"}) {
        view().append_to_edit_box(Control::多行编辑框, piece);
        EXPECT_EQ(read_file(pr2), view().read_control_text(Control::多行编辑框));
        EXPECT_EQ(inode_of(pr2), loaded) << "the whole text was saved for " << piece;
    }
    EXPECT_EQ(box->text().data(), bytes) << "the box's text was copied into a larger piece";
}

void append_to_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

TEST_F(SavesOnChange, AFileChangedByAnotherProgramAfterTheLoadIsSavedWholeAtTheFirstAppend) {
    start();
    append_to_file(pr2, "written by another program\r\n");
    view().append_to_edit_box(Control::多行编辑框, " 百度权重：2\r\n");
    EXPECT_EQ(read_file(pr2), view().read_control_text(Control::多行编辑框));
}

// The change comes while the box takes the loaded text, after the read and before the text
// counts as saved: the stamp the load read through tells it, whatever the file says later.
TEST_F(SavesOnChange, AFileChangedBetweenTheReadAndTheBoxTakingItIsSavedWholeAtTheFirstAppend) {
    bool changed = false;
    before_batch_report_save = [&] {
        if (!std::exchange(changed, true))
            append_to_file(pr2, "written by another program\r\n");
    };
    start();
    ASSERT_TRUE(changed);
    view().append_to_edit_box(Control::多行编辑框, " 百度权重：2\r\n");
    EXPECT_EQ(read_file(pr2), view().read_control_text(Control::多行编辑框));
}

TEST_F(SavesOnChange, TypingAtTheEndIsAppendedAndTypingElsewhereSavesTheWholeText) {
    start();
    GbkEditBox* box = list_box();
    ASSERT_NE(box, nullptr);
    const std::optional<ino_t> first = inode_of(url);
    box->set_selection(12, 12);
    type("x");
    EXPECT_EQ(read_file(url), box->text());
    EXPECT_EQ(inode_of(url), first) << "the first character typed at the end saved the whole";
    type("c");
    EXPECT_EQ(read_file(url), box->text());
    EXPECT_EQ(inode_of(url), first) << "a character typed at the end saved the whole text";

    box->set_selection(0, 0);
    type("z");
    EXPECT_EQ(read_file(url), box->text());
    EXPECT_NE(inode_of(url), first) << "a character typed at the start was appended";
}

}  // namespace
}  // namespace zerlith
