#include "area_scale.h"

#include <algorithm>
#include <array>

namespace graphics {
namespace {

struct Share {
  int source;
  int weight;
};

// For each of `out` pixels along one axis of `in`, the source pixels it
// covers and how much of each. In units of 1/(in*out): source pixel s spans
// [s*out, (s+1)*out), result pixel d spans [d*in, (d+1)*in), so the weights
// of one result pixel add up to `in`.
std::vector<std::vector<Share>> shares(int in, int out) {
  std::vector<std::vector<Share>> all(static_cast<std::size_t>(out));
  for (int d = 0; d < out; ++d) {
    const long long begin = static_cast<long long>(d) * in;
    const long long end = begin + in;
    for (long long s = begin / out; s < in && s * out < end; ++s) {
      const long long overlap = std::min(end, (s + 1) * out) - std::max(begin, s * out);
      if (overlap > 0) all[static_cast<std::size_t>(d)].push_back({static_cast<int>(s), static_cast<int>(overlap)});
    }
  }
  return all;
}

using Channels = std::array<double, 3>;

}  // namespace

std::vector<std::uint32_t> scaleByArea(const std::vector<std::uint32_t>& rgb, int width, int height,
                                         int out_width, int out_height) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(std::max(out_width, 0)) *
                                 static_cast<std::size_t>(std::max(out_height, 0)));
  if (out.empty() || width <= 0 || height <= 0) return out;
  const auto across = shares(width, out_width);
  const auto down = shares(height, out_height);
  // Across first, into rows of the result's width and the source's height.
  std::vector<Channels> rows(static_cast<std::size_t>(out_width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < out_width; ++x) {
      Channels sum{};
      for (const Share& share : across[static_cast<std::size_t>(x)]) {
        const std::uint32_t c = rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                    static_cast<std::size_t>(share.source)];
        for (int k = 0; k < 3; ++k) sum[static_cast<std::size_t>(k)] += (c >> (16 - 8 * k) & 0xFF) * share.weight;
      }
      for (double& v : sum) v /= width;
      rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(out_width) + static_cast<std::size_t>(x)] = sum;
    }
  for (int y = 0; y < out_height; ++y)
    for (int x = 0; x < out_width; ++x) {
      Channels sum{};
      for (const Share& share : down[static_cast<std::size_t>(y)]) {
        const Channels& c = rows[static_cast<std::size_t>(share.source) * static_cast<std::size_t>(out_width) +
                                 static_cast<std::size_t>(x)];
        for (std::size_t k = 0; k < 3; ++k) sum[k] += c[k] * share.weight;
      }
      std::uint32_t pixel = 0;
      for (std::size_t k = 0; k < 3; ++k)
        pixel = pixel << 8 | static_cast<std::uint32_t>(std::clamp(sum[k] / height + 0.5, 0.0, 255.0));
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(out_width) + static_cast<std::size_t>(x)] = pixel;
    }
  return out;
}

}  // namespace graphics
