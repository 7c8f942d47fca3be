#pragma once
#include <chrono>

namespace tavrelpdf {

// Bounds on the work one document may cause. docspool's caller gives it 32 seconds in all, so
// loading and printing must fail cleanly well before that.
inline constexpr int MaxPages = 1000;
inline constexpr std::chrono::milliseconds LoadTimeLimit{8000};
inline constexpr std::chrono::milliseconds PageTimeLimit{8000};
inline constexpr std::chrono::milliseconds RenderTimeLimit{18000};

}  // namespace tavrelpdf
