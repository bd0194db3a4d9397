#include "search/KkFft.h"

#include <cmath>

namespace qa::search {
namespace {
constexpr double kKkFftTwoPi = 6.283185306;  // the tool's own 2π
}  // namespace

bool KkFft(std::vector<double>& pr, std::vector<double>& pi, int32_t n, int32_t k, std::vector<double>& fr,
           std::vector<double>& fi, bool inverse, bool modulus_phase) {
  if (k < 1 || k > 30 || n != (int32_t{1} << k)) return false;
  const auto un = static_cast<size_t>(n);
  if (pr.size() != un || pi.size() != un || fr.size() != un || fi.size() != un) return false;
  // Bit reversal of k bits.
  for (int32_t it = 0; it < n; ++it) {
    int32_t m = it;
    int32_t is = 0;
    for (int32_t i = 0; i < k; ++i) {
      const int32_t j = m / 2;
      is = 2 * is + (m - 2 * j);
      m = j;
    }
    fr[static_cast<size_t>(it)] = pr[static_cast<size_t>(is)];
    fi[static_cast<size_t>(it)] = pi[static_cast<size_t>(is)];
  }
  // Twiddles: w[i] = w[1]^i, each product with three real multiplications.
  pr[0] = 1.0;
  pi[0] = 0.0;
  const double p0 = 2.0 * M_PI / static_cast<double>(n);
  pr[1] = std::cos(p0);
  pi[1] = inverse ? std::sin(p0) : -std::sin(p0);
  for (size_t i = 2; i < un; ++i) {
    const double p = pr[i - 1] * pr[1];
    const double q = pi[i - 1] * pi[1];
    const double s = (pr[i - 1] + pi[i - 1]) * (pr[1] + pi[1]);
    pr[i] = p - q;
    pi[i] = s - p - q;
  }
  // First stage on neighbouring pairs.
  for (size_t it = 0; it + 1 < un; it += 2) {
    const double vr = fr[it];
    const double vi = fi[it];
    fr[it] = vr + fr[it + 1];
    fi[it] = vi + fi[it + 1];
    fr[it + 1] = vr - fr[it + 1];
    fi[it + 1] = vi - fi[it + 1];
  }
  // k - 1 further stages, the span doubling each time.
  size_t m = un / 2;
  size_t nv = 2;
  for (int32_t stage = k - 2; stage >= 0; --stage) {
    m /= 2;
    nv *= 2;
    for (size_t it = 0; it + nv <= un; it += nv) {
      for (size_t j = 0; j < nv / 2; ++j) {
        const size_t a = it + j;
        const size_t b = a + nv / 2;
        const double p = pr[m * j] * fr[b];
        const double q = pi[m * j] * fi[b];
        const double s = (pr[m * j] + pi[m * j]) * (fr[b] + fi[b]);
        const double odd_r = p - q;
        const double odd_i = s - p - q;
        fr[b] = fr[a] - odd_r;
        fi[b] = fi[a] - odd_i;
        fr[a] += odd_r;
        fi[a] += odd_i;
      }
    }
  }
  if (inverse) {
    for (size_t i = 0; i < un; ++i) {
      fr[i] /= static_cast<double>(n);
      fi[i] /= static_cast<double>(n);
    }
  }
  if (modulus_phase) {
    for (size_t i = 0; i < un; ++i) {
      pr[i] = std::sqrt(fr[i] * fr[i] + fi[i] * fi[i]);
      if (fr[i] == 0 && fi[i] == 0) {
        pi[i] = 0;  // no phase at all (arctan of 0/0 would be NaN)
      } else if (std::fabs(fr[i]) < std::fabs(fi[i]) * 1e-6) {
        // The sign of fr·fi, which is arctan's limit; a real part of exactly
        // 0 takes the sign of the imaginary part (arctan of ±infinity).
        const bool positive = fr[i] == 0 ? fi[i] > 0 : fr[i] * fi[i] > 0;
        pi[i] = positive ? M_PI / 2 : -M_PI / 2;
      } else {
        pi[i] = std::atan(fi[i] / fr[i]);
      }
    }
  }
  return true;
}

std::vector<double> KkFftLowPass(const std::vector<double>& fr, const std::vector<double>& fi) {
  constexpr int32_t n = kKkFftPoints;
  std::vector<double> out;
  if (fr.size() != static_cast<size_t>(n) || fi.size() != static_cast<size_t>(n)) return out;
  out.resize(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j) {
    double sum = fr[0];
    auto add = [&](int32_t f) {
      const double angle = kKkFftTwoPi * static_cast<double>(j) * static_cast<double>(f) / n;
      // Re(F·e^(+iθ)): the forward transform's sine has the opposite sign.
      sum += fr[static_cast<size_t>(f)] * std::cos(angle) - fi[static_cast<size_t>(f)] * std::sin(angle);
    };
    for (int32_t f = 1; f <= 50; ++f) add(f);
    for (int32_t f = n - 48; f < n; ++f) add(f);
    out[static_cast<size_t>(j)] = sum / n;
  }
  return out;
}

}  // namespace qa::search
