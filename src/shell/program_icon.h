#pragma once
// The program's icon, for the title bar and the task bar.

#include <QIcon>

namespace zerlith {

// Drawn at each usual size: three rising bars, the weight of a site, on a blue disc.
QIcon program_icon();

}  // namespace zerlith
