#pragma once

// The state of the run, as the run's windows show it. Held: the run is on,
// but no further phrase comes while the phrase table is open; it goes on by
// itself when the table closes.
enum class RunState { Stopped, Running, Paused, Held };
