// What Windows reads from zerlith.exe before it runs it: the version information that
// Properties shows under Details (read as Explorer does, with GetFileVersionInfoW), and the
// manifest (the execution level, GDI scaling, the systems it was made for).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <string>

namespace zerlith {
namespace {

// The program file of the build, on Wine's drive Z:, which is the Linux root.
std::wstring program_file() {
    std::wstring path = L"Z:";
    for (const char c : std::string(ZERLITH_PROGRAM_FILE))
        path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

// Each test gets this fixture's SetUp, which reads the program's whole version block into block_.
// A failed assertion there ends the test before its body runs, so text() and the root query always
// work on a complete block.
class VersionInformation : public ::testing::Test {
  protected:
    void SetUp() override {
        DWORD ignored = 0;
        // The first call gives the block's size in bytes, and the second fills a buffer of exactly
        // that size.
        const DWORD size = GetFileVersionInfoSizeW(program_file().c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version information in the program";
        block_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(program_file().c_str(), 0, size, block_.data()));
    }

    // text() queries one string table for name. Its length counts wide characters including the
    // closing zero, which length - 1 drops: "Zerlith" comes back with length 8 and gives 7
    // characters. An absent or zero-length value gives "(missing)", which no expected text equals,
    // so the failing check shows that word.
    std::wstring text(const std::wstring& name) {
        void* value = nullptr;
        UINT length = 0;
        const std::wstring query = L"\\StringFileInfo\\080404b0\\" + name;
        if (!VerQueryValueW(block_.data(), query.c_str(), &value, &length) || length == 0)
            return L"(missing)";
        return std::wstring(static_cast<const wchar_t*>(value), length - 1);
    }

    // block_ holds the version block as raw bytes. The pointers VerQueryValueW returns point into
    // it, so they stay valid only while block_ is neither resized nor destroyed.
    std::string block_;
};

TEST_F(VersionInformation, NumbersTheProgramsVersion) {
    void* value = nullptr;
    UINT length = 0;
    // The root query "\" gives the fixed part of the block. Its length must be exactly one
    // VS_FIXEDFILEINFO before the cast below may read it.
    ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG puts its second argument in the high word, so the major version is the high half
    // and the minor the low: major 1, minor 2 gives 0x00010002. The low double word must be zero,
    // and the product version must carry the same pair.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(ZERLITH_VERSION_MINOR, ZERLITH_VERSION_MAJOR));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionInformation, NamesAndDescribesTheProgramInChinese) {
    const struct {
        const wchar_t* name;
        std::wstring expected;
    } kTexts[] = {
        {L"FileDescription", L"Zerlith 网站权重分析"},
        {L"ProductName", L"Zerlith"},
        {L"FileVersion", ZERLITH_FILE_VERSION},
        {L"ProductVersion", ZERLITH_PRODUCT_VERSION},
        {L"CompanyName", L"The Zerlith developers"},
        {L"LegalCopyright", L"Copyright © 2026 The Zerlith developers (MIT License)"},
        {L"OriginalFilename", L"zerlith.exe"},
        {L"InternalName", L"zerlith"},
    };
    // Each mismatch is reported with the entry's name, and the loop still goes on through every
    // entry.
    for (const auto& expected : kTexts)
        EXPECT_EQ(text(expected.name), expected.expected) << std::wstring(expected.name);
}

// Windows takes a program for an installer (and asks for an administrator) when its version
// texts hold one of these words; the manifest's execution level turns that off as well.
TEST_F(VersionInformation, HoldsNoWordOfAnInstaller) {
    for (const wchar_t* name : {L"FileDescription", L"ProductName", L"CompanyName",
                                L"LegalCopyright", L"OriginalFilename", L"InternalName"}) {
        // The text is lowercased first, so "Setup" or "INSTALL" are caught too. find matches the
        // word anywhere, including inside longer words.
        std::wstring lower = text(name);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        for (const wchar_t* word : {L"setup", L"install", L"update"})
            EXPECT_EQ(lower.find(word), std::wstring::npos) << std::wstring(name);
    }
}

// manifest() loads the program only as data, without running its code, and copies resource 1 of
// type 24 into a string. The copy is made before FreeLibrary, because the locked bytes belong to
// the loaded image. An unloadable program or a missing resource gives the empty text, which the
// test's first assertion catches.
std::string manifest() {
    const HMODULE program =
        LoadLibraryExW(program_file().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!program)
        return {};
    std::string text;
    if (const HRSRC found =
            FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {  // RT_MANIFEST
        const HGLOBAL loaded = LoadResource(program, found);
        const auto* bytes = static_cast<const char*>(LockResource(loaded));
        if (bytes)
            text.assign(bytes, SizeofResource(program, found));
    }
    FreeLibrary(program);
    return text;
}

TEST(ProgramManifest, RunsAsInvokerScaledByGdiOnEverySystemFromVistaTo11) {
    const std::string text = manifest();
    ASSERT_FALSE(text.empty()) << "no manifest in the program";
    for (
        const char* part : {
            R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
            R"(<gdiScaling xmlns="http://schemas.microsoft.com/SMI/2017/WindowsSettings">true</gdiScaling>)",
            R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
            "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
            "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
            "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
            "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
            "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
        })
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // This search is case-sensitive, unlike the installer-word search below, which runs on a
    // lowercased copy.
    EXPECT_EQ(text.find("dpiAware"), std::string::npos) << "the window is laid out in pixels";
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    for (const char* word : {"setup", "install", "update"})
        EXPECT_EQ(lower.find(word), std::string::npos) << word << " in the manifest";
}

}  // namespace
}  // namespace zerlith
