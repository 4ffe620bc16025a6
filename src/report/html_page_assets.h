#pragma once
// The page's own style sheet and script, written into every page so that it needs nothing
// beside it and no network.

#include <string_view>

namespace zerlith {

std::string_view html_page_style();
// Sorts the latest run's table by the column whose heading is clicked (numbers by value, then
// texts; a second click reverses), and draws each domain's charts as inline SVG from the runs
// and numbers its section carries: the first at once, the rest when they come into view.
std::string_view html_page_script();

}  // namespace zerlith
