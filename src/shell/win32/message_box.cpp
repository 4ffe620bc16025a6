#include "shell/win32/message_box.h"

#include <windows.h>

#include <string>

#include "shell/win32/screen_text.h"
#include "shell/win32/ui_thread.h"

namespace zerlith {

namespace {

class Win32MessageBoxScreen final : public MessageBoxScreen {
  public:
    void show_from_ui_thread(const Text& text, const Text& title) override { show(text, title); }

    bool show_from_worker(UiThreadHandOver& ui, const Text& text, const Text& title) override {
        if (!ui.run([] {}))
            return false;
        show(text, title);
        return true;
    }

  private:
    // Task-modal: with no owner, the box disables the calling thread's own windows, which on
    // the user-interface thread is the main window and on a worker is none.
    static void show(const Text& text, const Text& title) {
        const std::wstring shown_text = gbk_to_screen(text.c_str());
        const std::wstring shown_title = gbk_to_screen(title.c_str());
        MessageBoxW(nullptr, shown_text.c_str(), shown_title.c_str(),
                    MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
    }
};

}  // namespace

MessageBoxScreen& win32_message_box_screen() {
    static Win32MessageBoxScreen screen;
    return screen;
}

int show_message_box(UiThread& ui, const Text& text, int style, const Text& title) {
    return show_message_box(win32_message_box_screen(), ui, text, style, title);
}

}  // namespace zerlith
