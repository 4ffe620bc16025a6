#pragma once
// The user's actions on 延时组合框 and which of them are a pick of the delay: one table for
// the Qt window and the Win32 window alike, each played by delay_box_play.h on a window that
// gives how its toolkit does each step. A pick is an item chosen when the open list closes with a
// selection (a click on an item, Return), or Up and Down (Page Up, Page Down) on the closed box,
// which pick the item next to the one the field shows. Steps in the open list, Escape, a click
// elsewhere, typing, Return and Tab on the closed box, focus changes and the mouse wheel pick
// nothing.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "lookups/text.h"

namespace zerlith::delay_box {

enum class Do {
    FocusBox,        // the keyboard focus to the box's field
    FocusElsewhere,  // the keyboard focus to 多行域名编辑框
    Type,            // typing `text` where the keyboard focus is
    Press,           // a key, to the open list when it is open, else to the focus
    Wheel,           // the mouse wheel over the closed box, `number` notches down
    OpenList,        // F4 in the box's field
    ClickItem,       // a click on item `number` of the open list
    ClickElsewhere,  // a click on 多行域名编辑框 while the list is open
};

enum class Key { Up, Down, PageUp, PageDown, Return, Escape, Tab };
inline constexpr std::size_t kKeyCount = 7;

// A toolkit's key for `key`, from its keys in the order of Key.
template <typename ToolkitKey>
ToolkitKey toolkit_key(const std::array<ToolkitKey, kKeyCount>& keys, Key key) {
    return keys[static_cast<std::size_t>(key)];
}

struct Step {
    Do what;
    Key key = Key::Return;
    int number = 0;
    const char* text = "";
};

inline Step focus_box() {
    return {Do::FocusBox};
}
inline Step focus_elsewhere() {
    return {Do::FocusElsewhere};
}
inline Step type(const char* text) {
    return {Do::Type, Key::Return, 0, text};
}
inline Step press(Key key) {
    return {Do::Press, key};
}
inline Step wheel(int notches) {
    return {Do::Wheel, Key::Return, notches};
}
inline Step open_list() {
    return {Do::OpenList};
}
inline Step click_item(int index) {
    return {Do::ClickItem, Key::Return, index};
}
inline Step click_elsewhere() {
    return {Do::ClickElsewhere};
}

struct DelayCase {
    const char* name;
    Text shown;  // put into the field first, as start-up does
    std::vector<Step> steps;
    std::vector<Text> picks;  // the box's text as each pick's handler reads it
    Text shown_after;
};

inline void PrintTo(const DelayCase& c, std::ostream* out) {
    *out << c.name;
}

// The name of a case in gtest's list: its number in the table.
inline std::string case_name(const ::testing::TestParamInfo<DelayCase>& param) {
    return "case" + std::to_string(param.index);
}

inline const std::vector<DelayCase>& delay_cases() {
    using K = Key;
    static const std::vector<DelayCase> cases = {
        {"focus in and out over an item's text",
         "3000",
         {focus_box(), focus_elsewhere()},
         {},
         "3000"},
        {"Return on an item's text", "3000", {focus_box(), press(K::Return)}, {}, "3000"},
        {"Tab away from an item's text", "3000", {focus_box(), press(K::Tab)}, {}, "3000"},
        {"typing is not completed to an item",
         "",
         {focus_box(), type("2"), press(K::Tab)},
         {},
         "2"},
        {"typing an item's text whole and Return",
         "",
         {focus_box(), type("5000"), press(K::Return), focus_elsewhere()},
         {},
         "5000"},
        {"mouse wheel over the closed box", "3000", {wheel(1)}, {}, "3000"},
        {"mouse wheel with the focus in the box", "3000", {focus_box(), wheel(-2)}, {}, "3000"},
        {"click on an item of the open list",
         "3000",
         {open_list(), click_item(6)},
         {"7000"},
         "7000"},
        {"click on the item the field shows",
         "3000",
         {open_list(), click_item(2)},
         {"3000"},
         "3000"},
        {"steps in the open list, then Return",
         "3000",
         {open_list(), press(K::Down), press(K::Down), press(K::Return)},
         {"5000"},
         "5000"},
        {"steps in the open list, then Escape",
         "3000",
         {open_list(), press(K::Down), press(K::Down), press(K::Escape), focus_elsewhere()},
         {},
         "3000"},
        {"a step in the open list, then a click elsewhere",
         "3000",
         {open_list(), press(K::Down), click_elsewhere()},
         {},
         "3000"},
        {"the open list over a typed text closed with Escape",
         "2500",
         {open_list(), press(K::Down), press(K::Escape)},
         {},
         "2500"},
        {"a step from a typed text in the open list, then Return",
         "2500",
         {open_list(), press(K::Down), press(K::Return)},
         {"1000"},
         "1000"},
        {"a pick, then the list opened again and closed with Escape",
         "3000",
         {open_list(), click_item(6), open_list(), press(K::Up), press(K::Escape)},
         {"7000"},
         "7000"},
        {"Down on the closed box picks the next item",
         "3000",
         {focus_box(), press(K::Down)},
         {"4000"},
         "4000"},
        {"Up on the closed box picks the item before",
         "3000",
         {focus_box(), press(K::Up)},
         {"2000"},
         "2000"},
        {"Page Down on the closed box picks the next item",
         "3000",
         {focus_box(), press(K::PageDown)},
         {"4000"},
         "4000"},
        {"Down twice picks twice",
         "1000",
         {focus_box(), press(K::Down), press(K::Down)},
         {"2000", "3000"},
         "3000"},
        {"Down on the last item picks nothing",
         "10000",
         {focus_box(), press(K::Down)},
         {},
         "10000"},
        {"Up on the first item picks nothing", "1000", {focus_box(), press(K::Up)}, {}, "1000"},
        {"Down over a typed text picks the first item",
         "2500",
         {focus_box(), press(K::Down)},
         {"1000"},
         "1000"},
    };
    return cases;
}

}  // namespace zerlith::delay_box
