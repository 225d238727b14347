#pragma once

namespace gridmere {

// NSWindowLevel values (CGWindowLevelKey levels) used here: Gridmere's own panels and menu,
// and, in the simulated desktop, the system's surfaces and other applications' windows.
namespace windowlevel {
inline constexpr int normal = 0;
inline constexpr int floating = 3;
inline constexpr int modalPanel = 8;
inline constexpr int dock = 20;
inline constexpr int mainMenu = 24;
inline constexpr int popUpMenu = 101;
} // namespace windowlevel

} // namespace gridmere
