// The clipboard of the Win32 window under Wine, run once with the ANSI code page of a Chinese
// system (936) and once with that of a Western one (1252; ZERLITH_EXPECT_ACP names the one
// expected): a copy carries the GBK bytes, their locale and their Unicode form, a paste takes
// the Unicode form of what another program put there, and the main window owns what it puts.

#include "shell/win32/clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "lookups/gbk_conversion.h"

namespace zerlith {
namespace {

// A top-level window of its own, standing for a program.
class Program {
  public:
    Program() {
        window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    }
    ~Program() { DestroyWindow(window_); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    HWND window() const { return window_; }

  private:
    HWND window_;
};

template <typename Unit>
std::optional<std::basic_string<Unit>> clipboard_data(UINT format) {
    std::optional<std::basic_string<Unit>> data;
    if (!OpenClipboard(nullptr))
        return data;
    if (HANDLE memory = GetClipboardData(format)) {
        if (const auto* units = static_cast<const Unit*>(GlobalLock(memory))) {
            data.emplace(units, GlobalSize(memory) / sizeof(Unit));
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return data;
}

// Up to the first zero unit.
template <typename Unit>
std::basic_string<Unit> up_to_zero(const std::optional<std::basic_string<Unit>>& data) {
    if (!data)
        return {};
    return data->substr(0, data->find(Unit{0}));
}

// What another program puts there: its text in Unicode only.
void another_program_copies(const Program& program, const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(program.window()));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    ASSERT_NE(memory, nullptr);
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
    CloseClipboard();
}

TEST(Win32ClipboardCodePage, IsTheOneThisRunIsFor) {
    const char* expected = std::getenv("ZERLITH_EXPECT_ACP");
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
}

struct CopyCase {
    const char* name;
    Text text;
    Text bytes;            // CF_TEXT
    std::wstring unicode;  // CF_UNICODETEXT
};

void PrintTo(const CopyCase& c, std::ostream* out) {
    *out << c.name;
}

class Win32ClipboardCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(Win32ClipboardCopy, CarriesTheBytesTheirLocaleAndTheirUnicodeForm) {
    const CopyCase& c = GetParam();
    Program zerlith;
    ASSERT_TRUE(set_clipboard_text(zerlith.window(), c.text));
    EXPECT_EQ(GetClipboardOwner(), zerlith.window());
    EXPECT_EQ(up_to_zero(clipboard_data<char>(CF_TEXT)), c.bytes);
    EXPECT_EQ(up_to_zero(clipboard_data<wchar_t>(CF_UNICODETEXT)), c.unicode);
    const auto locale = clipboard_data<char>(CF_LOCALE);
    ASSERT_TRUE(locale.has_value());
    ASSERT_GE(locale->size(), sizeof(LCID));
    LCID lcid = 0;
    std::memcpy(&lcid, locale->data(), sizeof lcid);
    EXPECT_EQ(lcid, kGbkTextLocale);
    // And back, as the box pastes it.
    EXPECT_EQ(clipboard_text(zerlith.window()), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Win32ClipboardCopy,
    ::testing::Values(CopyCase{"Empty", Text{}, Text{}, L""},
                      CopyCase{"Ascii", "www.example.com", "www.example.com", L"www.example.com"},
                      CopyCase{"LinesOfGbk", system_text("复制测试.com\r\n乙.cn\r\n"),
                               system_text("复制测试.com\r\n乙.cn\r\n"),
                               L"复制测试.com\r\n乙.cn\r\n"},
                      CopyCase{"EndsAtTheFirstZeroByte", Text("ab\0cd", 5), "ab", L"ab"}),
    [](const ::testing::TestParamInfo<CopyCase>& param) { return std::string(param.param.name); });

TEST(Win32ClipboardCopyOwner, IsTheTopLevelWindowOfTheCopyingControl) {
    Program zerlith;
    HWND control = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 5, 5, zerlith.window(), nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(set_clipboard_text(control, "x"));
    EXPECT_EQ(GetClipboardOwner(), zerlith.window());
}

struct PasteCase {
    const char* name;
    std::wstring copied;  // by another program, in Unicode
    Text pasted;          // GBK
};

void PrintTo(const PasteCase& c, std::ostream* out) {
    *out << c.name;
}

class Win32ClipboardPaste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(Win32ClipboardPaste, TakesTheUnicodeFormInGbk) {
    const PasteCase& c = GetParam();
    Program other;
    another_program_copies(other, c.copied);
    Program zerlith;
    EXPECT_EQ(clipboard_text(zerlith.window()), c.pasted);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Win32ClipboardPaste,
    ::testing::Values(PasteCase{"Chinese", L"复制测试", system_text("复制测试")},
                      PasteCase{"LinesStayAsTheyCame", L"甲\r\n乙\n", system_text("甲\r\n乙\n")},
                      PasteCase{"LatinWithAGbkForm", L"café", "caf\xA8\xA6"},
                      PasteCase{"NoGbkFormIsAQuestionMark", L"a\uD55C\u0E01b", "a??b"},
                      PasteCase{"BeyondTheBasicPlaneIsOneQuestionMark", L"x\U0001F600y", "x?y"}),
    [](const ::testing::TestParamInfo<PasteCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zerlith
