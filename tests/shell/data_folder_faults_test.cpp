// Faults in the data folder while runs append to their report boxes: the folder taken away,
// a data file turned into a directory or made read-only, the disk filling up. Runs go
// through the real window against a loopback server; one lookup's page is held back until
// the fault is in place, so the fault falls between two appends. Whatever the fault, the
// box keeps every line, the file keeps its last text saved before the fault (on a full disk,
// with the appends that still found room: a text the box held) and no temporary file is
// left; once the fault is lifted, the next change saves the whole box again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "shell/data_files/data_file_state.h"
#include "shell/data_files/data_files.h"
#include "shell/program/startup.h"
#include "shell/qt/gbk_edit_box.h"
#include "shell/qt/main_window.h"
#include "shell/qt/message_box.h"
#include "shell/qt/persisted_state_wiring.h"
#include "shell/qt/ui_thread.h"
#include "shell/view/view_operations.h"
#include "support/environment.h"
#include "support/gbk.h"
#include "support/loopback_http_server.h"
#include "support/persisted_for_runs.h"
#include "support/service_pages.h"
#include "support/temp_folder.h"

namespace zerlith {
namespace {

using testing::fresh_persisted_state;
using testing::PersistedForRuns;

using testing::gbk;
using testing::names_in;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

constexpr int kRunMs = 120000;
// The page of 百度收录, the fourth lookup: held, the box has a header and three lines.
const std::string kHeldTarget = "http://www.baidu.com/baidu?word=site%3Aa.com";
constexpr std::size_t kAppendsBeforeTheHold = 4;
constexpr const char* kFillerName = "filler";

// A history large enough that a save of it cannot fit into what a full disk has left.
std::string earlier_history() {
    std::string history;
    while (history.size() < 96 * 1024)
        history += gbk(" 全面分析 old.example\r\n\r\n 百度收录：1000\r\n\r\n");
    return history;
}

std::vector<std::string> block_pieces(const char* header, const std::string& domain,
                                      const char* footer) {
    std::vector<std::string> pieces = {gbk(header) + domain + "\r\n\r\n"};
    for (const std::string& line : testing::service_report_lines())
        pieces.push_back(line);
    pieces.push_back(gbk(footer));
    return pieces;
}

// Where a run puts its report, and every piece it appends, in order.
struct RunKind {
    const char* what;
    const char* button;
    const char* box;
    Control control;
    const char* file;  // in data/
    std::vector<std::string> (*pieces)();
};

void PrintTo(const RunKind& kind, std::ostream* out) {
    *out << kind.what;
}

const RunKind kRunKinds[] = {
    {"single", "pr按钮", "pr编辑框", Control::pr编辑框, "pr.txt",
     [] { return block_pieces(" 全面分析 ", "a.com", " =====   打完收工  =====\r\n\r\n"); }},
    {"batch", "多行按钮", "多行编辑框", Control::多行编辑框, "pr2.txt",
     [] {
         std::vector<std::string> pieces;
         for (const char* domain : {"a.com", "b.net"})
             for (std::string& piece :
                  block_pieces(" 域名： ", domain, " =====   报告完毕  =====\r\n\r\n"))
                 pieces.push_back(std::move(piece));
         pieces.push_back(gbk(" =====   打完收工  =====\r\n\r\n"));
         return pieces;
     }},
};

// The free space of the file system that holds `folder`, in bytes.
std::size_t free_bytes(const std::string& folder) {
    struct statvfs status {};
    if (::statvfs(folder.c_str(), &status) != 0)
        return 0;
    return static_cast<std::size_t>(status.f_bavail) * status.f_frsize;
}

// Fills the file system of `folder` with a file until `leave` bytes are free, or none.
void fill_leaving(const std::string& folder, std::size_t leave) {
    const std::size_t available = free_bytes(folder);
    ASSERT_GT(available, leave);
    const int descriptor =
        ::open((folder + "/" + kFillerName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0) << std::strerror(errno);
    const std::string chunk(4096, 'f');
    std::size_t to_write = available - leave;
    while (leave == 0 || to_write > 0) {
        const std::size_t size = leave == 0 ? chunk.size() : std::min(chunk.size(), to_write);
        const ssize_t put = ::write(descriptor, chunk.data(), size);
        if (put <= 0)
            break;
        to_write -= std::min(to_write, static_cast<std::size_t>(put));
    }
    ::close(descriptor);
    if (leave == 0) {
        ASSERT_EQ(free_bytes(folder), 0u);
    } else {
        ASSERT_LE(free_bytes(folder), leave);
        ASSERT_GT(free_bytes(folder), 0u);
    }
}

// The data folder as the test sees it: where the files are and where a fault puts them.
struct Scene {
    std::string data;
    std::string aside;  // beside data/, never seen by the program
    std::string report_file;
    std::vector<std::string> faulted;  // the names in data/ the fault is done to
};

// Where the last whole texts of the faulted files are while the fault lasts.
enum class KeptAt { InPlace, Aside, Nowhere };

struct FaultCase {
    const char* what;
    bool on_a_small_disk;  // data/ is a tmpfs of its own
    void (*inject)(const Scene&);
    void (*lift)(const Scene&);
    KeptAt kept;
    // Whether a 4-byte delay file can still be saved while the fault lasts.
    bool small_saves_go_through;
    // Whether an append can still be saved while the fault lasts: on a full disk a piece
    // may find room in the file's last block.
    bool appends_may_fit = false;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.what;
}

const FaultCase kFaultCases[] = {
    {"data moved away, then back", false,
     [](const Scene& s) { std::filesystem::rename(s.data, s.aside); },
     [](const Scene& s) { std::filesystem::rename(s.aside, s.data); }, KeptAt::Aside, false},
    {"data deleted, then made anew", false,
     [](const Scene& s) { std::filesystem::remove_all(s.data); },
     [](const Scene& s) { std::filesystem::create_directory(s.data); }, KeptAt::Nowhere, false},
    {"files replaced by directories", false,
     [](const Scene& s) {
         std::filesystem::create_directory(s.aside);
         for (const std::string& name : s.faulted) {
             std::filesystem::rename(s.data + "/" + name, s.aside + "/" + name);
             std::filesystem::create_directory(s.data + "/" + name);
             write_file(s.data + "/" + name + "/inside", "inside");
         }
     },
     [](const Scene& s) {
         for (const std::string& name : s.faulted) {
             std::filesystem::remove_all(s.data + "/" + name);
             std::filesystem::rename(s.aside + "/" + name, s.data + "/" + name);
         }
     },
     KeptAt::Aside, false},
    {"files made read-only", false,
     [](const Scene& s) {
         for (const std::string& name : s.faulted)
             testing::make_read_only(s.data + "/" + name);
     },
     [](const Scene& s) {
         for (const std::string& name : s.faulted)
             ASSERT_EQ(::chmod((s.data + "/" + name).c_str(), 0644), 0);
     },
     KeptAt::InPlace, false},
    {"disk full partway through a save", true,
     [](const Scene& s) { fill_leaving(s.data, 32 * 1024); },
     [](const Scene& s) { std::filesystem::remove(s.data + "/" + kFillerName); }, KeptAt::InPlace,
     true, true},
    {"disk full to the last byte", true, [](const Scene& s) { fill_leaving(s.data, 0); },
     [](const Scene& s) { std::filesystem::remove(s.data + "/" + kFillerName); }, KeptAt::InPlace,
     false, true},
};

// Gives this thread, and the threads it starts from now on, a mount namespace of their own
// whose mounts do not reach the rest of the system. A mount made there goes with the process
// even when the process dies before its teardown (a sanitizer halting on an error, a kill).
bool mounts_of_our_own() {
    static const bool ours = ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ours;
}

// A tmpfs mounted for the test, unmounted when the test ends however it ends.
class SmallDisk {
  public:
    SmallDisk() = default;
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (!at_.empty())
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    // 0 when mounted, else the errno of the mount.
    int mount_at(const std::string& folder) {
        // Mounting may still be allowed where a namespace is not; the teardown unmounts then.
        mounts_of_our_own();
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k") != 0)
            return errno;
        at_ = folder;
        return 0;
    }

  private:
    std::string at_;
};

// Holds the answer to one request until released; released at the latest when the test ends.
class HeldPage {
  public:
    void wait_here() {
        std::unique_lock lock(mutex_);
        reached_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    bool reached() {
        const std::lock_guard lock(mutex_);
        return reached_;
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool released_ = false;
};

bool has_hidden_name(const std::string& folder) {
    const std::vector<std::string> names = names_in(folder);
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return name.front() == '.'; });
}

// Bytes compared whole, printed by size: a history runs to 100 KiB.
::testing::AssertionResult holds(const std::optional<std::string>& content,
                                 const std::string& expected) {
    if (!content)
        return ::testing::AssertionFailure() << "no such file";
    if (*content == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the file holds " << content->size()
                                         << " bytes, not the " << expected.size() << " expected";
}

// Whether the file holds `history` followed by the first pieces, `least` of them or more: a
// text the box held at one of its appends.
::testing::AssertionResult holds_a_text_the_box_held(const std::optional<std::string>& content,
                                                     const std::string& history,
                                                     const std::vector<std::string>& pieces,
                                                     std::size_t least) {
    std::string text = history;
    for (std::size_t count = 0; count <= pieces.size(); ++count) {
        if (count >= least && content == text)
            return ::testing::AssertionSuccess();
        if (count < pieces.size())
            text += pieces[count];
    }
    if (!content)
        return ::testing::AssertionFailure() << "no such file";
    return ::testing::AssertionFailure()
           << "the file holds " << content->size() << " bytes, no text the box held from its "
           << "append " << least << " on";
}

class DataFolderFault : public testing::ProxyFreeTest,
                        public ::testing::WithParamInterface<std::tuple<FaultCase, RunKind>> {
  protected:
    const FaultCase& fault = std::get<0>(GetParam());
    const RunKind& run = std::get<1>(GetParam());
    TempFolder folder;
    SmallDisk small_disk;
    std::string data = folder / "data";
    Scene scene{data, folder / "aside", data + "/" + run.file, {run.file, "kavrin.txt"}};
    HeldPage held;
    testing::LoopbackHttpServer services{
        [this, answer = testing::exact_routes([] {
                   auto pages = testing::service_pages("a.com");
                   pages.merge(testing::service_pages("b.net"));
                   return pages;
               }())](const testing::ReceivedRequest& request, testing::Connection& connection) {
            if (request.target == kHeldTarget)
                held.wait_here();
            answer(request, connection);
        }};
    UiThread ui;
    DataFileState& state = fresh_persisted_state().state;
    std::optional<MainWindow> window;
    std::atomic<int> rejections{0};

    void SetUp() override {
        testing::ProxyFreeTest::SetUp();
        testing::use_http_proxy(services.base_url());
        ASSERT_TRUE(std::filesystem::create_directory(data));
        if (fault.on_a_small_disk) {
            const int error = small_disk.mount_at(data);
            if (error == EPERM || error == EACCES)
                GTEST_SKIP() << "mounting a tmpfs is not permitted here (" << std::strerror(error)
                             << "); the disk-full cases need it";
            ASSERT_EQ(error, 0) << std::strerror(error);
        }
        set_message_box_hook([this](const MessageBoxRequest&) {
            ++rejections;
            return 0;
        });
    }
    ~DataFolderFault() override {
        held.release();
        ui.close();
    }
    void TearDown() override {
        set_message_box_hook({});
        testing::ProxyFreeTest::TearDown();
    }

    void start() {
        window.emplace(ui, &state);
        connect_persisted_state(*window, state);
        run_window_created_sequence(window->view(), state, folder.path().string());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&*window));
    }
    Text text_of(Control control) { return window->view().read_control_text(control); }
    Text report() { return text_of(run.control); }

    // Picks the item of 延时组合框's list that shows `item`, as the user does.
    void pick_delay(const QString& item) {
        auto* combo = window->findChild<QComboBox*>(QStringLiteral("延时组合框"));
        combo->showPopup();
        QAbstractItemView* items = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return items->isVisible(); }));
        const int row = combo->findText(item);
        ASSERT_GE(row, 0);
        const QModelIndex index = items->model()->index(row, 0);
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(index).center());
        ASSERT_EQ(state.current_delay_setting(), item.toStdString());
        ASSERT_EQ(text_of(Control::状态框), gbk("延时配制被修改"));
    }

    // Types one character at the end of the report box.
    void type_at_the_end(const char* character) {
        auto* box = window->findChild<GbkEditBox*>(QString::fromUtf8(run.box));
        box->setFocus();
        box->set_selection(box->text().size(), box->text().size());
        QTest::keyClicks(box, QString::fromLatin1(character));
    }

    // The file's last whole text while the fault lasts, where the case keeps it.
    std::optional<std::string> kept_text(const std::string& name) {
        switch (fault.kept) {
            case KeptAt::InPlace:
                return read_file(data + "/" + name);
            case KeptAt::Aside:
                return read_file(scene.aside + "/" + name);
            case KeptAt::Nowhere:
                break;
        }
        return std::nullopt;
    }
};

TEST_P(DataFolderFault, LosesNoLineLeavesTheLastWholeFileAndTheNextChangeSavesAll) {
    const std::string history = earlier_history();
    const std::string old_delay = "0";  // no pause: a batch run lasts as long as its lookups
    write_file(data + "/url.txt", "a.com\r\nb.net");
    write_file(data + "/pr.txt", history);
    write_file(data + "/pr2.txt", history);
    write_file(data + "/kavrin.txt", old_delay);
    start();
    window->view().set_control_text(Control::域名编辑框, "a.com");
    QTest::mouseClick(window->findChild<QPushButton*>(QString::fromUtf8(run.button)),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.reached(); }, kRunMs));
    const std::vector<std::string> pieces = run.pieces();
    std::string last_good = history;
    for (std::size_t i = 0; i < kAppendsBeforeTheHold; ++i)
        last_good += pieces[i];
    ASSERT_TRUE(holds(report(), last_good)) << "the box";
    ASSERT_TRUE(holds(read_file(scene.report_file), last_good));

    fault.inject(scene);
    ASSERT_FALSE(HasFatalFailure());
    const bool data_there = std::filesystem::exists(data);
    const std::vector<std::string> names_in_fault =
        data_there ? names_in(data) : std::vector<std::string>{};
    held.release();

    std::string everything = history;
    for (const std::string& piece : pieces)
        everything += piece;
    ASSERT_TRUE(QTest::qWaitFor([&] { return report().size() >= everything.size(); }, kRunMs));
    EXPECT_TRUE(holds(report(), everything)) << "the box";
    EXPECT_EQ(rejections, 0);

    pick_delay(QStringLiteral("3000"));
    if (fault.kept == KeptAt::Nowhere) {
        EXPECT_FALSE(std::filesystem::exists(data));
    } else {
        if (fault.appends_may_fit) {
            EXPECT_TRUE(holds_a_text_the_box_held(kept_text(run.file), history, pieces,
                                                  kAppendsBeforeTheHold))
                << run.file;
        } else {
            EXPECT_TRUE(holds(kept_text(run.file), last_good)) << run.file;
        }
        EXPECT_EQ(kept_text("kavrin.txt"), fault.small_saves_go_through ? "3000" : old_delay);
    }
    EXPECT_EQ(std::filesystem::exists(data), data_there);
    if (data_there) {
        EXPECT_EQ(names_in(data), names_in_fault) << "a save left a file behind";
    }

    fault.lift(scene);
    ASSERT_FALSE(HasFatalFailure());
    type_at_the_end("x");
    EXPECT_TRUE(holds(report(), everything + "x")) << "the box";
    EXPECT_TRUE(holds(read_file(scene.report_file), everything + "x")) << run.file;
    pick_delay(QStringLiteral("2000"));
    EXPECT_EQ(read_file(data + "/kavrin.txt"), "2000");
    EXPECT_FALSE(has_hidden_name(data));
    EXPECT_FALSE(std::filesystem::exists(scene.aside + "/" + run.file));
}

// What the window cannot show: a save that meets a full disk says it failed.
class SaveOnAFullDisk : public ::testing::TestWithParam<std::size_t> {
  protected:
    TempFolder folder;
    SmallDisk small_disk;
    std::string data = folder / "data";
    std::string file = data + "/pr.txt";
    DataFiles files;

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::create_directory(data));
        const int error = small_disk.mount_at(data);
        if (error == EPERM || error == EACCES)
            GTEST_SKIP() << "mounting a tmpfs is not permitted here (" << std::strerror(error)
                         << ")";
        ASSERT_EQ(error, 0) << std::strerror(error);
    }
};

TEST_P(SaveOnAFullDisk, FailsKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string old_text = earlier_history();
    const std::string new_text = old_text + gbk(" 谷歌外链：6000\r\n\r\n");
    write_file(file, old_text);
    fill_leaving(data, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(files.save_text(file, new_text));
    EXPECT_TRUE(holds(read_file(file), old_text));
    EXPECT_EQ(names_in(data), (std::vector<std::string>{kFillerName, "pr.txt"}));

    std::filesystem::remove(data + "/" + kFillerName);
    EXPECT_TRUE(files.save_text(file, new_text));
    EXPECT_TRUE(holds(read_file(file), new_text));
    EXPECT_EQ(names_in(data), std::vector<std::string>{"pr.txt"});
}

// A file with a second name is written in place, not replaced: the save first writes what
// goes past the old end, and when the disk fills there it cuts the file back, so the old
// text stays whole under both names.
TEST_P(SaveOnAFullDisk, InPlaceFailsAndKeepsTheOldTextUnderBothNames) {
    const std::string old_text = earlier_history();
    const std::string new_text = gbk(" 全面分析 new.example\r\n\r\n") + old_text + old_text;
    const std::string other_name = data + "/pr-link.txt";
    write_file(file, old_text);
    std::filesystem::create_hard_link(file, other_name);
    fill_leaving(data, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(files.save_text(file, new_text));
    EXPECT_TRUE(holds(read_file(file), old_text));
    EXPECT_EQ(names_in(data), (std::vector<std::string>{kFillerName, "pr-link.txt", "pr.txt"}));

    std::filesystem::remove(data + "/" + kFillerName);
    EXPECT_TRUE(files.save_text(file, new_text));
    EXPECT_TRUE(holds(read_file(other_name), new_text));
    EXPECT_EQ(names_in(data), (std::vector<std::string>{"pr-link.txt", "pr.txt"}));
}

INSTANTIATE_TEST_SUITE_P(FreeBytes, SaveOnAFullDisk,
                         ::testing::Values(std::size_t{32 * 1024}, std::size_t{0}),
                         [](const auto& instance) {
                             return instance.param == 0 ? std::string("none")
                                                        : std::to_string(instance.param);
                         });

INSTANTIATE_TEST_SUITE_P(Faults, DataFolderFault,
                         ::testing::Combine(::testing::ValuesIn(kFaultCases),
                                            ::testing::ValuesIn(kRunKinds)),
                         [](const auto& instance) {
                             std::string name = std::string(std::get<0>(instance.param).what) +
                                                "_" + std::get<1>(instance.param).what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
}  // namespace zerlith
