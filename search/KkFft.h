// The radix-2 FFT of the FFT test tool, and the low-pass reconstruction it
// draws over a stock's closes.
//
// Pure functions over caller-owned arrays; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace qa::search {

// Radix-2 decimation-in-time transform of n = 2^k points (pr real, pi
// imaginary parts; both of n points, as are fr and fi after the call).
// The inputs are copied to fr/fi in bit-reversed order, the twiddles
// w[i] = cos(2πi/n) - j·sin(2πi/n) (the sine's sign flipped for the inverse)
// are built by repeated complex multiplication into pr/pi, which are
// therefore overwritten; the inverse divides both outputs by n. With
// modulus_phase, pr[i] gets |f[i]| and pi[i] its phase: arctan(fi/fr), or
// ±π/2 (the sign of fr·fi) when |fr| < |fi| × 1e-6.
// Returns false (nothing changed) unless n = 2^k with k >= 1 and every array
// holds n points.
[[nodiscard]] bool KkFft(std::vector<double>& pr, std::vector<double>& pi, int32_t n, int32_t k,
                         std::vector<double>& fr, std::vector<double>& fi, bool inverse, bool modulus_phase);

// The points the tool needs.
inline constexpr int32_t kKkFftPoints = 2048;
inline constexpr int32_t kKkFftOrder = 11;

// The closes rebuilt from the spectrum's low frequencies: for j = 0..n-1,
// (fr[0] + Σ over k = 1..50 and k = n-48..n-1 of Re(f[k]·e^(+2πijk/n))) / n.
// REQUIRES: fr and fi of kKkFftPoints points (else the result is empty).
std::vector<double> KkFftLowPass(const std::vector<double>& fr, const std::vector<double>& fi);

}  // namespace qa::search
