#pragma once
// Plays the cases of delay_box_cases.h on a window and checks what each pick's handler read,
// the field after the steps and that the list is closed. `Window` gives only how its toolkit
// does each step (each false when the window could not be brought where the step needs it):
//   focus_box(), focus_elsewhere(), type(const char* text), press(Key), turn_wheel(int notches),
//   open_list(), click_item(int index), click_elsewhere();
// settle(), which lets the window handle what a step left queued; set_shown(const Text&),
// shown() and list_open(); ready(), whether it was built whole; and `picks`, the texts read by
// each pick's handler.

#include <gtest/gtest.h>

#include "delay_box_cases.h"

namespace zerlith::delay_box {

template <typename Window>
bool perform(Window& window, const Step& step) {
    switch (step.what) {
        case Do::FocusBox:
            return window.focus_box();
        case Do::FocusElsewhere:
            return window.focus_elsewhere();
        case Do::Type:
            return window.type(step.text);
        case Do::Press:
            return window.press(step.key);
        case Do::Wheel:
            return window.turn_wheel(step.number);
        case Do::OpenList:
            return window.open_list();
        case Do::ClickItem:
            return window.click_item(step.number);
        case Do::ClickElsewhere:
            return window.click_elsewhere();
    }
    return false;
}

template <typename Window>
void play(Window& window, const DelayCase& c) {
    window.set_shown(c.shown);
    for (const Step& step : c.steps) {
        ASSERT_TRUE(perform(window, step)) << "step " << static_cast<int>(step.what);
        window.settle();
    }
    EXPECT_EQ(window.picks, c.picks);
    EXPECT_EQ(window.shown(), c.shown_after);
    EXPECT_FALSE(window.list_open());
}

}  // namespace zerlith::delay_box

// The table's cases, each played on a fresh `Window`, as the test suite `Suite`.
#define ZERLITH_DELAY_BOX_TESTS(Suite, Window)                                         \
    class Suite : public ::testing::TestWithParam<::zerlith::delay_box::DelayCase> {}; \
    TEST_P(Suite, RaiseAPickOnlyForAPick) {                                            \
        Window window;                                                                 \
        ASSERT_TRUE(window.ready());                                                   \
        ::zerlith::delay_box::play(window, GetParam());                                \
    }                                                                                  \
    INSTANTIATE_TEST_SUITE_P(UserActions, Suite,                                       \
                             ::testing::ValuesIn(::zerlith::delay_box::delay_cases()), \
                             ::zerlith::delay_box::case_name)
