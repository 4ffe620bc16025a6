#pragma once
// The main window built on the test's thread as the program builds it, for the tests of the
// window's build and of its events.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "shell/win32/main_window.h"
#include "shell/win32/ui_thread.h"

namespace zerlith {

class Win32MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = std::make_unique<MainWindow>(ui_, nullptr);
        ASSERT_TRUE(window_->built());
    }

    HWND control(Control control) const { return window_->control(control); }

    UiThread ui_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace zerlith
