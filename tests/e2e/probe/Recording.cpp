/*
 * Decodes an MP3 file into mono 32-bit float samples with libmpg123, keeping the stream's own
 * rate. A unique_ptr with a custom deleter closes and deletes the handle on every return or throw.
 * The decoder is set to gapless, quiet, mono float output before the file is opened. Reading then
 * appends fixed blocks until the library reports the end.
 */
#include "Recording.h"

#include <mpg123.h>

#include <memory>
#include <stdexcept>

namespace probe {

namespace {
struct HandleDeleter {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};
}  // namespace

Recording DecodeReference(const std::filesystem::path& path) {
  int error = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, &error));
  // A null handle means creation failed, and `error` holds the library's reason.
  if (!handle) throw std::runtime_error(mpg123_plain_strerror(error));
  mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_FORCE_MONO | MPG123_FORCE_FLOAT, 0);
  if (mpg123_open(handle.get(), path.c_str()) != MPG123_OK) {
    throw std::runtime_error("cannot open " + path.string());
  }
  int channels = 0;
  int encoding = 0;
  Recording out;
  // The forced flags must yield 32-bit float output, since the copy below reads the decoded bytes
  // as floats.
  if (mpg123_getformat(handle.get(), &out.rate, &channels, &encoding) != MPG123_OK ||
      encoding != MPG123_ENC_FLOAT_32) {
    throw std::runtime_error("cannot decode " + path.string() + " to float");
  }
  std::vector<float> block(4096);
  for (;;) {
    std::size_t bytes = 0;
    const int rc = mpg123_read(handle.get(), block.data(), block.size() * sizeof(float), &bytes);
    // A read may fill only part of the block, so only bytes / 4 floats are appended, including on
    // the call that returns MPG123_DONE.
    out.samples.insert(out.samples.end(), block.begin(), block.begin() + bytes / sizeof(float));
    if (rc == MPG123_DONE) return out;
    if (rc != MPG123_OK) throw std::runtime_error("cannot decode " + path.string());
  }
}

}  // namespace probe
