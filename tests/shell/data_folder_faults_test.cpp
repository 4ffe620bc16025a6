// Faults in the data folder while runs append to their report boxes: the folder taken away,
// a data file turned into a directory or made read-only, the disk filling up. Runs go
// through the real window against a loopback server; one lookup's page is held back until
// the fault is in place, so the fault falls between two appends. Whatever the fault, the
// box keeps every line, the file keeps its last text saved before the fault (on a full disk,
// with the appends that still found room: a text the box held) and no temporary file is
// left; once the fault is lifted, the next change saves the whole box again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "full_disk.h"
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

using testing::earlier_history;
using testing::fill_leaving;
using testing::gbk;
using testing::holds;
using testing::kFillerName;
using testing::names_in;
using testing::read_file;
using testing::SmallDisk;
using testing::TempFolder;
using testing::write_file;

constexpr int kRunMs = 120000;
// The page of 百度收录, the fourth lookup: held, the box has a header and three lines.
const std::string kHeldTarget = "http://www.baidu.com/baidu?word=site%3Aa.com";
constexpr std::size_t kAppendsBeforeTheHold = 4;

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
        if (fault.on_a_small_disk)
            ZERLITH_MOUNT_SMALL_DISK_OR_SKIP(small_disk, data);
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
