// Start-up and the data files with the real window: what the window shows after the
// window-created sequence, what start-up leaves on disk, and the saves of later changes.
#include "shell/program/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/qt/balloon_tooltip.h"
#include "shell/qt/gbk_edit_box.h"
#include "shell/qt/main_window.h"
#include "shell/qt/message_box.h"
#include "shell/qt/screen_text.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"
#include "support/gbk.h"
#include "support/started_window.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using testing::gbk;
using testing::names_in;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// A file's time of last change, to the nanosecond.
std::optional<timespec> changed_at(const std::string& path) {
    struct stat status {};
    // A failed stat, for example on a missing file, gives nullopt rather than a zero time.
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status.st_mtim;
}

bool same_time(const std::optional<timespec>& a, const std::optional<timespec>& b) {
    // Two absent times do not count as the same, so a file that is missing before or after a step
    // fails the check.
    return a && b && a->tv_sec == b->tv_sec && a->tv_nsec == b->tv_nsec;
}

// Sets the file's time of last change an hour back, so a rewrite would show.
void age(const std::string& path) {
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // times[0] is the access time, which is kept as it was. times[1] is the modification time, and
    // it is the only one moved back.
    timespec times[2] = {status.st_atim, status.st_mtim};
    times[1].tv_sec -= 3600;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Each test gets a fresh temporary folder with an empty data subfolder. Members are built in
// declaration order, so files exists before state is built from it. The window is built only when
// start() runs.
struct StartUp : ::testing::Test {
    TempFolder folder;
    std::string data = folder / "data";
    std::string url = data + "/url.txt";
    std::string pr = data + "/pr.txt";
    std::string pr2 = data + "/pr2.txt";
    std::string delay = data + "/kavrin.txt";
    UiThread ui;
    DataFiles files;
    DataFileState state{files};
    std::optional<MainWindow> window;

    void SetUp() override { std::filesystem::create_directory(data); }
    // The destructor body closes ui. The members, with window first because it is declared last,
    // are destroyed only after that.
    ~StartUp() override { ui.close(); }

    // Runs the same start-up steps as the program, with the temporary folder as the place the data
    // subfolder is found below, then shows the window. After window.reset() it can be called again
    // for a second start, as BoxBytes does.
    void start() {
        testing::start_as_the_program_does(window, ui, state, folder.path().string()).show();
    }
    // The text is read through the view as bytes, which is why the expected values are built with
    // gbk().
    Text text_of(Control control) { return window->view().read_control_text(control); }
    // Looks a box up by its object name. The result is nullptr if no GbkEditBox child has that
    // name.
    GbkEditBox* box(const char* name) {
        return window->findChild<GbkEditBox*>(QString::fromUtf8(name));
    }
};

// An empty data folder gets the three list and report files, all empty, but no delay file. Every
// box and the delay setting start empty, and no file is left open after start-up.
TEST_F(StartUp, FirstStartInAnEmptyFolderMakesThreeEmptyFilesAndNoDelayFile) {
    start();
    EXPECT_EQ(names_in(data), (std::vector<std::string>{"pr.txt", "pr2.txt", "url.txt"}));
    for (const auto& path : {url, pr, pr2})
        EXPECT_EQ(read_file(path), "") << path;
    for (const Control control :
         {Control::多行域名编辑框, Control::pr编辑框, Control::多行编辑框, Control::延时组合框})
        EXPECT_EQ(text_of(control), "");
    EXPECT_EQ(state.current_delay_setting(), "");
    EXPECT_EQ(text_of(Control::状态框), gbk("软件启动完成"));
    EXPECT_EQ(files.open_file_count(), 0u);
}

TEST_F(StartUp, WithoutADataFolderNothingIsEverCreated) {
    std::filesystem::remove(data);
    start();
    EXPECT_EQ(text_of(Control::状态框), gbk("软件启动完成"));
    window->view().set_control_text(Control::多行域名编辑框, "a.com");
    window->view().append_to_edit_box(Control::pr编辑框, "x");
    // The status still shows the domain-list message although the pr box was appended to last.
    // Appending to a report box leaves the status unchanged, as the emptying test also shows.
    EXPECT_EQ(text_of(Control::状态框), gbk("多行域名被修改"));
    EXPECT_EQ(names_in(folder.path().string()), std::vector<std::string>{});
}

TEST_F(StartUp, ExistingFilesAreShownAndNeitherRewrittenNorTouched) {
    // The list holds a CR LF and GBK bytes, and it must come back from the box exactly as written.
    const std::string list = "a.com\r\n" + gbk("中文.cn");
    const std::string history = gbk(" 全面分析 a.com\r\n\r\n");
    write_file(url, list);
    write_file(pr, history);
    write_file(pr2, "");
    write_file(delay, "abc");
    std::vector<std::optional<timespec>> before;
    // Every file is aged first, so that same_time fails if start-up rewrites any file, even with
    // identical bytes.
    for (const auto& path : {url, pr, pr2, delay}) {
        age(path);
        before.push_back(changed_at(path));
    }
    start();
    EXPECT_EQ(text_of(Control::多行域名编辑框), list);
    EXPECT_EQ(text_of(Control::pr编辑框), history);
    // Whatever the delay file holds is taken as it is.
    EXPECT_EQ(text_of(Control::延时组合框), "abc");
    EXPECT_EQ(state.current_delay_setting(), "abc");
    EXPECT_EQ(text_of(Control::状态框), gbk("软件启动完成"));
    const std::vector<std::string> paths = {url, pr, pr2, delay};
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_TRUE(same_time(before[i], changed_at(paths[i]))) << paths[i];
    EXPECT_EQ(read_file(url), list);
    EXPECT_EQ(read_file(delay), "abc");
}

TEST_F(StartUp, AFileWithAZeroShowsItsHeadAndKeepsItsTailUntilTheNextChange) {
    // The 11-byte file has a zero at byte 5. The box shows only the five bytes before it, and the
    // file keeps all 11 bytes until the first change saves the box's text, "a.com" followed by
    // "\r\nc.org", which drops the tail.
    write_file(url, std::string("a.com\0b.net", 11));
    start();
    EXPECT_EQ(text_of(Control::多行域名编辑框), "a.com");
    EXPECT_EQ(read_file(url)->size(), 11u);
    window->view().append_to_edit_box(Control::多行域名编辑框, "\r\nc.org");
    EXPECT_EQ(read_file(url), "a.com\r\nc.org");
}

TEST_F(StartUp, AReadOnlyFileStartsEmptyAndIsNeverSaved) {
    write_file(pr, "kept");
    testing::make_read_only(pr);
    start();
    // The file holds "kept", but the box starts empty, and the later append does not reach the
    // file.
    EXPECT_EQ(text_of(Control::pr编辑框), "");
    window->view().append_to_edit_box(Control::pr编辑框, "new");
    EXPECT_EQ(read_file(pr), "kept");
    // The other boxes still save.
    window->view().set_control_text(Control::多行编辑框, "y");
    EXPECT_EQ(read_file(pr2), "y");
}

// Each of the ten named controls must exist. Its tip must be the listed GBK text turned into
// screen text, and 延时组合框 and 标签1 share the same tip. The three controls checked last must have no
// tip.
TEST_F(StartUp, TheTenTipsAreGivenToTheirControls) {
    start();
    const std::vector<std::pair<const char*, const char*>> tips = {
        {"pr编辑框", "这单行查询的历史都会保存在这里"},
        {"多行编辑框", "多行查询的历史都会保存在这里"},
        {"pr按钮", "点击进行单行查询"},
        {"域名编辑框", "输入单行查询的域名"},
        {"多行域名编辑框", "输入多行域名进行查询\r\n\r\n一行一个"},
        {"延时组合框", "查询延时，多行查询时有用"},
        {"标签1", "查询延时，多行查询时有用"},
        {"多行按钮", "点击进行多行查询"},
        {"简单超文本框1", "软件官方介绍"},
        {"状态框", "软件当前的运行状态，就显示在这里！"},
    };
    for (const auto& [name, tip] : tips) {
        auto* control = window->findChild<QWidget*>(QString::fromUtf8(name));
        ASSERT_NE(control, nullptr) << name;
        // The balloon shows each CR LF as one line break.
        EXPECT_EQ(window->tips().tip_of(control),
                  gbk_to_screen(gbk(tip)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
            << name;
    }
    for (const char* untipped : {"标签", "分组框1", "分组框5"})
        EXPECT_EQ(window->tips().tip_of(window->findChild<QWidget*>(QString::fromUtf8(untipped))),
                  QString())
            << untipped;
}

TEST_F(StartUp, TypingInTheDomainListSavesTheWholeBoxAndSaysSo) {
    write_file(url, "a.com");
    start();
    GbkEditBox* list = box("多行域名编辑框");
    list->setFocus();
    // Position 5 is the end of "a.com". Every keystroke saves the whole box, so the file holds
    // "a.com\r\n" after Return and "a.com\r\nb" after 'b'.
    list->set_selection(5, 5);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(read_file(url), "a.com\r\n");
    QTest::keyClicks(list, "b");
    EXPECT_EQ(read_file(url), "a.com\r\nb");
    EXPECT_EQ(text_of(Control::状态框), gbk("多行域名被修改"));
}

TEST_F(StartUp, EmptyingAReportBoxEmptiesItsFileAndSaysNothing) {
    write_file(pr, "history");
    start();
    // The status is emptied first, so the check at the end proves that deleting the whole history
    // set no message.
    window->view().set_control_text(Control::状态框, "");
    GbkEditBox* history = box("pr编辑框");
    history->setFocus();
    history->select_all();
    QTest::keyClick(history, Qt::Key_Delete);
    EXPECT_EQ(text_of(Control::pr编辑框), "");
    EXPECT_EQ(read_file(pr), "");
    EXPECT_EQ(text_of(Control::状态框), "");
}

TEST_F(StartUp, APickedDelayIsKeptAndSavedTypingIsNot) {
    start();
    // The window must be exposed before the popup is opened and clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&*window));
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("延时组合框"));
    combo->setFocus();
    // Text typed into the combo is not a pick: the setting, the delay file and the status all stay
    // as they were.
    QTest::keyClicks(combo, "2500");
    EXPECT_EQ(state.current_delay_setting(), "");
    EXPECT_FALSE(std::filesystem::exists(delay));
    EXPECT_EQ(text_of(Control::状态框), gbk("软件启动完成"));

    combo->showPopup();
    QAbstractItemView* items = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return items->isVisible(); }));
    // Row 2 is the third item. Clicking it picks 3000, which is kept, written as the whole content
    // of the delay file, and reported in the status.
    const QModelIndex three = items->model()->index(2, 0);
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(three).center());
    EXPECT_EQ(state.current_delay_setting(), "3000");
    EXPECT_EQ(read_file(delay), "3000");
    EXPECT_EQ(text_of(Control::状态框), gbk("延时配制被修改"));
}

TEST_F(StartUp, EveryAppendOfARunIsInTheFileWhenTheWorkerGoesOn) {
    start();
    // Connected after the save, so it sees the file as the save left it.
    std::vector<bool> in_step;
    QObject::connect(&*window, &MainWindow::prBoxChanged,
                     [&] { in_step.push_back(read_file(pr) == text_of(Control::pr编辑框)); });
    std::thread worker([&] {
        // Eleven appends of 6 bytes each. Each append must be saved before the worker continues,
        // so the file holds 66 bytes when the loop ends.
        for (int piece = 0; piece < 11; ++piece)
            window->view().append_to_edit_box(Control::pr编辑框, "line\r\n");
        // The worker goes on only once the save has run.
        EXPECT_EQ(read_file(pr)->size(), 11u * 6);
    });
    // Waits up to 60 s for eleven signals while this thread processes events. Joining the worker
    // before this wait would leave no one to serve appends that wait on the user-interface thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return in_step.size() == 11; }, 60000));
    worker.join();
    EXPECT_EQ(in_step, std::vector<bool>(11, true));
}

TEST_F(StartUp, AfterReleaseNothingIsReadOrWritten) {
    write_file(url, "a.com");
    write_file(delay, "1000");
    start();
    // After release, the domain list reads as empty, no file is open, the delay setting is empty,
    // and editing the box leaves url.txt holding "a.com".
    state.release();
    EXPECT_EQ(state.read_domain_list_file(), "");
    EXPECT_EQ(files.open_file_count(), 0u);
    EXPECT_EQ(state.current_delay_setting(), "");
    window->view().set_control_text(Control::多行域名编辑框, "b.net");
    EXPECT_EQ(read_file(url), "a.com");
}

// A report history as years of runs leave it: many short report lines, a few lines longer
// than a screen, lone CRs and LFs among the CR LFs, double-byte characters throughout.
std::string long_history(std::size_t bytes) {
    const std::string line = gbk(" 百度收录：");
    std::string history;
    for (std::size_t i = 0; history.size() < bytes; ++i) {
        history += line + std::to_string(i) + (i % 97 == 0 ? "\n" : "\r\n");
        if (i % 5003 == 0)
            history += std::string(9000, 'x') + gbk("长行") + "\r";
    }
    return history;
}

// Start-up puts a long history into its box byte for byte and leaves the file alone; the
// run's appends that follow keep the file equal to the box, and the box shows its end.
TEST_F(StartUp, ALongHistoryIsShownWholeAndItsAppendsSavedWithoutTouchingItAtStartUp) {
    // 3 << 20 bytes is 3 MiB of history.
    const std::string history = long_history(std::size_t{3} << 20);
    write_file(pr2, history);
    age(pr2);
    const std::optional<timespec> before = changed_at(pr2);
    start();
    // EXPECT_TRUE with == keeps a failure from printing two multi-megabyte strings.
    EXPECT_TRUE(text_of(Control::多行编辑框) == history);
    EXPECT_TRUE(same_time(before, changed_at(pr2)));
    // After start-up the box is at its first line. After the appends, its end must be visible.
    EXPECT_EQ(box("多行编辑框")->first_visible_line(), 0u);

    std::string expected = history;
    for (int i = 0; i < 120; ++i) {
        const std::string piece = gbk(" 谷歌外链：") + std::to_string(i) + "\r\n";
        window->view().append_to_edit_box(Control::多行编辑框, piece);
        expected += piece;
        // The file and the box are compared only after appends 0, 40, 80 and 119, and each
        // comparison reads the whole file.
        if (i % 40 == 0 || i == 119) {
            EXPECT_TRUE(read_file(pr2) == expected) << "after append " << i;
            EXPECT_TRUE(text_of(Control::多行编辑框) == expected) << "after append " << i;
        }
    }
    EXPECT_TRUE(box("多行编辑框")->is_end_visible());
}

struct BytesCase {
    const char* what;
    std::string bytes;
};

// Lets gtest print a case by its description instead of its raw bytes.
void PrintTo(const BytesCase& c, std::ostream* out) {
    *out << c.what;
}

// Returns 254 bytes: every value from 1 to 255 except 0x1a. Zero is excluded because the loop
// starts at 1.
std::string every_byte_but_the_marks() {
    std::string bytes;
    for (int byte = 1; byte < 256; ++byte)
        if (byte != 0x1a)
            bytes.push_back(static_cast<char>(byte));
    return bytes;
}

const BytesCase kByteCases[] = {
    {"invalid double-byte pairs", testing::hex_bytes("81 7f ff ff 80 41 d6")},
    {"a lone CR", "a\rb"},
    {"a lone LF", "a\nb"},
    {"CR LF", "a\r\nb\r\n"},
    {"LF CR and CR CR LF", "\n\ra\r\r\nb"},
    {"every byte but zero and the end-of-file mark", every_byte_but_the_marks()},
};

// Adds a byte case as a parameter to the start-up fixture, so each case gets its own folder and
// window.
class BoxBytes : public StartUp, public ::testing::WithParamInterface<BytesCase> {};

// A history must survive a save and the next start byte for byte, whatever it holds.
TEST_P(BoxBytes, ComeBackFromTheBoxTheFileAndTheNextStartUnchanged) {
    // The same bytes go into all three boxes. Each box and its file must hold them unchanged, both
    // at once and after the window is rebuilt from the files.
    const std::string& bytes = GetParam().bytes;
    start();
    for (const Control box : {Control::多行域名编辑框, Control::pr编辑框, Control::多行编辑框})
        window->view().set_control_text(box, bytes);
    for (const Control box : {Control::多行域名编辑框, Control::pr编辑框, Control::多行编辑框})
        EXPECT_EQ(text_of(box), bytes);
    for (const auto& path : {url, pr, pr2})
        EXPECT_EQ(read_file(path), bytes) << path;

    // Destroys the first window before the second start builds a new one into the same optional.
    window.reset();
    start();
    for (const Control box : {Control::多行域名编辑框, Control::pr编辑框, Control::多行编辑框})
        EXPECT_EQ(text_of(box), bytes);
    for (const auto& path : {url, pr, pr2})
        EXPECT_EQ(read_file(path), bytes) << path;
}

INSTANTIATE_TEST_SUITE_P(Texts, BoxBytes, ::testing::ValuesIn(kByteCases));

TEST(DataPaths, FollowTheCurrentDirectoryAsGivenEvenAtTheRoot) {
    // The path is joined without normalising. "/" gives "//data/url.txt", and an empty string
    // gives a path rooted at "/data".
    const DataPaths root = data_paths_below("/");
    EXPECT_EQ(root.domain_list_file, "//data/url.txt");
    const DataPaths none = data_paths_below("");
    EXPECT_EQ(none.delay_file, "/data/kavrin.txt");
    const DataPaths here = data_paths_below("/opt/z");
    EXPECT_EQ(here.single_report_file, "/opt/z/data/pr.txt");
    EXPECT_EQ(here.batch_report_file, "/opt/z/data/pr2.txt");
}

}  // namespace
}  // namespace zerlith
