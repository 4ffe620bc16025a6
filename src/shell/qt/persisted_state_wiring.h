#pragma once
// The data files tied to the window's events.

namespace zerlith {

class DataFileState;
class MainWindow;

// The saves on change of the three persisted boxes and the taking of a picked delay.
void connect_persisted_state(MainWindow& window, DataFileState& state);

}  // namespace zerlith
