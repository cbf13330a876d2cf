#pragma once

// Two doubles, one per channel, that take every arithmetic operation lane by
// lane: on SSE2 (and other SIMD targets) one instruction does both
// channels. Each lane sees exactly the operation a scalar would, so the
// results are the same bits (no contraction: the core builds with
// -ffp-contract=off).

#if defined(__GNUC__) || defined(__clang__)

typedef double StereoPair __attribute__((vector_size(2 * sizeof(double))));

inline StereoPair makePair(double left, double right) noexcept { return StereoPair { left, right }; }
inline double leftOf(StereoPair p) noexcept { return p[0]; }
inline double rightOf(StereoPair p) noexcept { return p[1]; }

#else

struct StereoPair
{
    double l, r;
};

inline StereoPair makePair(double left, double right) noexcept { return StereoPair { left, right }; }
inline double leftOf(StereoPair p) noexcept { return p.l; }
inline double rightOf(StereoPair p) noexcept { return p.r; }
inline StereoPair operator+(StereoPair a, StereoPair b) noexcept { return { a.l + b.l, a.r + b.r }; }
inline StereoPair operator-(StereoPair a, StereoPair b) noexcept { return { a.l - b.l, a.r - b.r }; }
inline StereoPair operator*(StereoPair a, StereoPair b) noexcept { return { a.l * b.l, a.r * b.r }; }

#endif
