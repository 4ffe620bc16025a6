#pragma once
// 简单超文本框1: a borderless strip of links (window class "ZerlithHypertextStrip"), drawn by
// itself: blue 9-point 宋体, one blank between two links, a link underlined while the pointer
// is over it, and a click (or Enter on the focused link) opening the link in the default web
// browser. A click is a press and a release on the same link: the strip captures the mouse on
// the press, and a release elsewhere, on another link or with no press on the strip opens
// nothing.

#include <windows.h>

#include <vector>

#include "shell/model/site_links.h"

namespace zerlith {

inline constexpr wchar_t kHypertextStripClassName[] = L"ZerlithHypertextStrip";

class HypertextStrip {
  public:
    static HWND create(HWND parent, int id, int x, int y, int width, int height,
                       std::vector<SiteLink> links);
    static HypertextStrip* of(HWND window);

    // The link under the point of the strip's client area, or -1.
    int link_at(POINT point) const;
    int hovered_link() const { return hovered_; }
    // The link the keyboard acts on: the arrows step, Enter and Space open it.
    int focused_link() const { return focused_; }
    // Where each link is drawn, in the strip's client coordinates.
    const std::vector<RECT>& link_places() const { return places_; }

  private:
    HypertextStrip(HWND window, std::vector<SiteLink> links);
    ~HypertextStrip();
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void lay_out();
    void paint();
    void set_hovered(int link);

    HWND window_;
    std::vector<SiteLink> links_;
    std::vector<std::wstring> shown_;
    std::vector<RECT> places_;
    HFONT font_;
    HFONT underlined_;
    int hovered_ = -1;
    int focused_ = 0;
    int pressed_ = -1;
};

}  // namespace zerlith
