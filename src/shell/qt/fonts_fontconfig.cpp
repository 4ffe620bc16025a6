/*
 * Finds an installed face to use for the window's Song family and registers it with Qt's font
 * substitution table. install_song_substitute first asks fontconfig for its best serif match for
 * Simplified Chinese, and accepts it only if the matched face's own language set covers zh-cn.
 * Failing that, it takes the first family Qt lists for the Simplified Chinese writing system.
 * song_family builds the family name once, and song_font makes fonts by that name, so those fonts
 * resolve to the substitute once it is installed.
 */
#include "shell/qt/fonts.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>

#include <memory>

#include "lookups/gbk_conversion.h"
#include "shell/qt/screen_text.h"

namespace zerlith {

namespace {

// The language whose coverage makes a face a stand-in for SimSun.
constexpr const char* kChineseLanguage = "zh-cn";

// Lets unique_ptr release fontconfig patterns with FcPatternDestroy, so the query and the match
// are both freed on every return path.
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

QString fontconfig_song_family() {
    const Pattern wanted(FcPatternCreate());
    if (!wanted)
        return {};
    // The query names the generic serif family plus the zh-cn language. The configuration's
    // substitutions and the default values are applied before FcFontMatch, as fontconfig expects.
    FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("serif"));
    FcLangSet* languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(kChineseLanguage));
    FcPatternAddLangSet(wanted.get(), FC_LANG, languages);
    FcLangSetDestroy(languages);
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, wanted.get(), &result));
    if (!match)
        return {};
    // fontconfig always answers with something; only a face that covers Chinese will do.
    FcLangSet* covered = nullptr;
    // family points into the match pattern, so it is turned into a QString at the return while
    // match is still alive.
    FcChar8* family = nullptr;
    if (FcPatternGetLangSet(match.get(), FC_LANG, 0, &covered) != FcResultMatch ||
        FcLangSetHasLang(covered, reinterpret_cast<const FcChar8*>(kChineseLanguage)) !=
            FcLangEqual ||
        FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(family));
}

QString first_chinese_family() {
    // Qt's order of families is taken as it stands; nothing here prefers a serif face among them.
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return families.isEmpty() ? QString() : families.first();
}

}  // namespace

QString song_family() {
    // Built on the first call and reused by every later call.
    static const QString family = gbk_to_screen(system_text("宋体"));
    return family;
}

QString install_song_substitute() {
    QString family = fontconfig_song_family();
    // The fallback is tried only when fontconfig finds nothing, or finds a face that does not
    // cover zh-cn.
    if (family.isEmpty())
        family = first_chinese_family();
    // When neither source finds a family, nothing is substituted, and the empty return tells the
    // caller.
    if (!family.isEmpty())
        QFont::insertSubstitution(song_family(), family);
    return family;
}

QFont song_font(int pixel_height) {
    QFont font(song_family());
    font.setPixelSize(pixel_height);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace zerlith
