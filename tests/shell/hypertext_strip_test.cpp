/*
 * Checks the hypertext link strip as it shows on screen, and the data it is built from. anchors_of
 * walks every block and fragment of a QTextDocument and keeps the anchor fragments, with their
 * href, text, format and position. The strip tests read colour, font and underline from those
 * formats. StripFixture builds a strip from strip_link_fragment() and hypertext_style_sheet(),
 * swaps the web page opener for one that records URLs, and shows the strip at 243 by 16 pixels
 * before each test. point_on turns an anchor into a viewport point that the mouse helpers move to
 * or click. The last three suites check the link markup, the site URLs and the style sheet rules
 * on a plain QTextDocument, with no strip.
 */
#include "shell/qt/hypertext_strip.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <vector>

#include "lookups/gbk_conversion.h"
#include "shell/model/site_links.h"
#include "shell/qt/screen_text.h"
#include "shell/view/web_browser.h"

namespace zerlith {
namespace {

// The most milliseconds any qWaitFor here waits for a hover or click to take effect; a wait whose
// condition holds returns at once.
constexpr int kHangMs = 5000;

// position is the offset of the anchor's first character in the document, which point_on needs to
// place the mouse.
struct Anchor {
    QString href;
    QString text;
    QTextCharFormat format;
    int position = 0;
};

// Anchors come out in document order, and the tests compare them index by index with
// strip_links().
std::vector<Anchor> anchors_of(const QTextDocument& document) {
    std::vector<Anchor> anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor())
                anchors.push_back({fragment.charFormat().anchorHref(), fragment.text(),
                                   fragment.charFormat(), fragment.position()});
        }
    return anchors;
}

struct StripFixture : testing::Test {
    HypertextStrip strip{strip_link_fragment(), hypertext_style_sheet()};
    std::vector<Text> opened;

    StripFixture() {
        // The opener is replaced before any click, so a clicked link lands in opened and not in a
        // browser; the destructor clears the hook again.
        set_web_page_opener([this](const Text& url) { opened.push_back(url); });
        strip.resize(243, 16);
        strip.show();
        // The strip must be exposed before cursor rectangles are taken or mouse events are sent,
        // or the points would not match what is drawn.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&strip));
    }
    ~StripFixture() override { set_web_page_opener({}); }

    // The middle of the link's first character, in viewport coordinates.
    QPoint point_on(const Anchor& anchor) {
        // cursorRect at the position and at the position plus one gives the left edges of the
        // first character and of the next one. Halving their sum finds the middle: edges at x 10
        // and 22 give x 16, at the line's vertical centre.
        QTextCursor cursor(strip.document());
        cursor.setPosition(anchor.position);
        const QRect left = strip.cursorRect(cursor);
        cursor.setPosition(anchor.position + 1);
        const QRect right = strip.cursorRect(cursor);
        return {(left.x() + right.x()) / 2, left.center().y()};
    }
    void point_at(QPoint viewport_point) {
        // QTest delivers the move through the strip's window handle, so the viewport point is
        // first mapped into strip coordinates.
        QTest::mouseMove(strip.windowHandle(), strip.viewport()->mapTo(&strip, viewport_point));
    }
    // Formats are read afresh on each call, so a qWaitFor around this sees the underline change as
    // the pointer moves.
    std::vector<bool> underlined() {
        std::vector<bool> flags;
        for (const Anchor& anchor : anchors_of(*strip.document()))
            flags.push_back(anchor.format.fontUnderline());
        return flags;
    }
};

TEST_F(StripFixture, ShowsTheFiveLinksInBlueWithoutUnderlineInSong) {
    const std::vector<Anchor> anchors = anchors_of(*strip.document());
    ASSERT_EQ(anchors.size(), 5u);
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        EXPECT_EQ(anchors[i].href, gbk_to_screen(strip_links()[i].url));
        EXPECT_EQ(anchors[i].text, gbk_to_screen(strip_links()[i].text));
        EXPECT_EQ(anchors[i].format.foreground().color(), QColor(Qt::blue));
        EXPECT_FALSE(anchors[i].format.fontUnderline());
        EXPECT_EQ(anchors[i].format.fontFamilies().toStringList().value(0),
                  QStringLiteral(u"宋体"));
        EXPECT_EQ(anchors[i].format.fontPointSize(), 9.0);
    }
    EXPECT_EQ(anchors.back().text, QStringLiteral(u"软件官方"));
    EXPECT_EQ(strip.frameShape(), QFrame::NoFrame);
    // A Base colour equal to Window, with no frame, makes the strip blend into the window behind
    // it.
    EXPECT_EQ(strip.palette().color(QPalette::Base), strip.palette().color(QPalette::Window));
}

TEST_F(StripFixture, OnlyTheLinkUnderThePointerIsUnderlined) {
    const std::vector<Anchor> anchors = anchors_of(*strip.document());
    point_at(point_on(anchors[1]));
    // The underline follows the pointer only after events are handled, so the test waits for it,
    // then checks that the other links stay plain and the hovered one stays blue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return underlined().at(1) == true; }, kHangMs));
    EXPECT_EQ(underlined(), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(anchors_of(*strip.document())[1].format.foreground().color(), QColor(Qt::blue));

    point_at(point_on(anchors[4]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return underlined().at(4) == true; }, kHangMs));
    EXPECT_EQ(underlined(), (std::vector<bool>{false, false, false, false, true}));

    // The viewport's top right corner lies past the last link, so no link is hovered there and
    // every underline must go.
    point_at({strip.viewport()->width() - 1, 1});  // past the last link
    EXPECT_TRUE(QTest::qWaitFor([&] { return underlined().at(4) == false; }, kHangMs));
    EXPECT_EQ(underlined(), std::vector<bool>(5, false));
}

TEST_F(StripFixture, AClickOpensTheLinkInTheBrowser) {
    const std::vector<Anchor> anchors = anchors_of(*strip.document());
    // The fifth link is clicked before the first, so the recorded order shows that each click
    // opened its own link.
    for (const std::size_t i : {std::size_t{4}, std::size_t{0}}) {
        const QPoint at = strip.viewport()->mapTo(&strip, point_on(anchors[i]));
        QTest::mouseClick(strip.windowHandle(), Qt::LeftButton, {}, at);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, kHangMs));
    EXPECT_EQ(opened, (std::vector<Text>{strip_links()[4].url, strip_links()[0].url}));
}

TEST(StripFragmentTest, EachLinkOpensInANewWindowAndIsFollowedByOneBlank) {
    const QString fragment = gbk_to_screen(strip_link_fragment());
    // Each of the five links opens with target _blank and is followed by exactly one space; no
    // double space appears, and the fragment ends on the last link's space.
    EXPECT_EQ(fragment.count(QStringLiteral(" target=\"_blank\">")), 5);
    EXPECT_EQ(fragment.count(QStringLiteral("</a> ")), 5);
    EXPECT_TRUE(fragment.endsWith(QStringLiteral("</a> ")));
    EXPECT_FALSE(fragment.contains(QStringLiteral("  ")));
}

TEST(SiteLinksTest, TheFourthLinkTheExitPageAndTheSampleDomainShareOneSite) {
    const QUrl fourth(gbk_to_screen(strip_links()[3].url));
    const QUrl exit_page(gbk_to_screen(exit_page_url()));
    EXPECT_TRUE(exit_page.isValid());
    EXPECT_EQ(fourth.host(), exit_page.host());
    EXPECT_EQ(gbk_to_screen(sample_domain()), exit_page.host());
    for (const SiteLink& link : strip_links())
        EXPECT_TRUE(QUrl(gbk_to_screen(link.url)).isValid());
}

// The rules Qt's rich text can apply, as they come out of the style sheet.
struct RuleCase {
    const char* name;
    const char* html;
    QColor colour;
    bool bold;
};

class StyleSheetRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(StyleSheetRuleTest, Applies) {
    QTextDocument document;
    document.setDefaultStyleSheet(gbk_to_screen(hypertext_style_sheet()));
    document.setHtml(QString::fromUtf8(GetParam().html));
    QTextCursor cursor(&document);
    // A cursor's charFormat is that of the character before it, so position 1 reads the first x of
    // each case's text.
    cursor.setPosition(1);
    const QTextCharFormat format = cursor.charFormat();
    EXPECT_EQ(format.foreground().color(), GetParam().colour);
    // Bold counts as any weight at or above QFont::Bold.
    EXPECT_EQ(format.fontWeight() >= QFont::Bold, GetParam().bold);
    EXPECT_EQ(format.fontFamilies().toStringList().value(0), QStringLiteral(u"宋体"));
}

// Each instance is named after its case, for example Rules/StyleSheetRuleTest.Applies/H2.
INSTANTIATE_TEST_SUITE_P(
    Rules, StyleSheetRuleTest,
    testing::Values(RuleCase{"Body", "<p>xx</p>", QColor(Qt::black), false},
                    RuleCase{"H2", "<h2>xx</h2>", QColor(0xff, 0x99, 0x00), true},
                    RuleCase{"H6", "<h6>xx</h6>", QColor(0x62, 0x62, 0x62), false},
                    RuleCase{"Code", "<code>xx</code>", QColor(0x99, 0x00, 0x00), false},
                    RuleCase{"Comment", "<p class=\"comment\">xx</p>", QColor(0, 0x80, 0), false}),
    [](const testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zerlith
