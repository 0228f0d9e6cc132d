/*
 * Checks the size against the buffer and passes exactly width times height pixels to the support
 * library's PNG writer.
 */
#include "png_writer.h"

#include "support/png_file.h"

namespace gfxtest {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
  // Sign is tested first: a negative size cast to size_t would become huge.
  if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height)) return false;
  const size_t count = size_t(width) * size_t(height);
  if (pixels.size() == count) return kvtest::WriteRgbPng(path, pixels, width, height);
  // A longer buffer: its first rows are the picture.
  return kvtest::WriteRgbPng(path, std::vector<uint32_t>(pixels.begin(), pixels.begin() + long(count)), width,
                             height);
}

}  // namespace gfxtest
