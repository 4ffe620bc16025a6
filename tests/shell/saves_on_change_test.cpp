// The saves on change of the real window: a run's appends and typing at the end are saved
// as their pieces into the file the last save wrote; any other change, and the first change
// after start-up, save the whole text. Which way a save went shows in the file: the whole
// text comes as a new file (a new inode), an append goes into the file that is there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QKeyEvent>

#include <filesystem>
#include <optional>
#include <string>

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

    ~SavesOnChange() override { ui.close(); }

    void SetUp() override {
        std::filesystem::create_directory(data);
        write_file(url, "a.com\r\nb.net");
        write_file(pr2, "=== a.com ===\r\n PR：3\r\n");
        window.emplace(ui, &state);
        connect_persisted_state(*window, state);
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

TEST_F(SavesOnChange, ARunsAppendsGoIntoTheFileAfterTheFirstSaveWhole) {
    const std::optional<ino_t> loaded = inode_of(pr2);
    view().append_to_edit_box(Control::多行编辑框, " 百度权重：2\r\n");
    EXPECT_EQ(read_file(pr2), view().read_control_text(Control::多行编辑框));
    const std::optional<ino_t> saved_whole = inode_of(pr2);
    EXPECT_NE(saved_whole, loaded) << "the first save after start-up went into the loaded file";

    for (const char* piece : {" 百度快照：2026-12-1\r\n", " 百度收录：100\r\n"}) {
        view().append_to_edit_box(Control::多行编辑框, piece);
        EXPECT_EQ(read_file(pr2), view().read_control_text(Control::多行编辑框));
        EXPECT_EQ(inode_of(pr2), saved_whole) << "the whole text was saved for " << piece;
    }
}

TEST_F(SavesOnChange, TypingAtTheEndIsAppendedAndTypingElsewhereSavesTheWholeText) {
    GbkEditBox* box = list_box();
    ASSERT_NE(box, nullptr);
    box->set_selection(12, 12);
    type("x");  // the first change after start-up: saved whole
    const std::optional<ino_t> first = inode_of(url);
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
