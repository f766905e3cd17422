/*
 * Decodes PNG and JPEG bytes into cairo surfaces, encodes them back, and looks up, draws and
 * scales such images. Pixels are held as premultiplied 32-bit ARGB words, so decoders go through
 * pack() and readers of straight colour through unpremultiply(). Loading runs from a name or path
 * through fromFile() to fromData(), which picks the decoder by the leading bytes; a failure at any
 * step gives null. Code that touches pixel memory directly flushes the surface first, and the
 * decoders mark it dirty after writing, as cairo requires.
 */
#include "platform/graphics/bitmap.h"
#include "platform/foundation/files.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

// libjpeg's header needs FILE and size_t before it.
#include <jpeglib.h>

#include "platform/foundation/bundle.h"
#include "platform/graphics/graphics_context.h"

namespace phone {

namespace {

// Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
inline uint8_t premultiply(uint8_t c, uint8_t a) { return uint8_t((c * a + 127) / 255); }
// Reverses premultiply() up to rounding: 100 at alpha 128 gives (25500 + 64) / 128 = 199, not the
// original 200. Alpha 0 holds no colour and would divide by zero; the cap handles components
// larger than their alpha.
inline uint8_t unpremultiply(uint8_t c, uint8_t a) { return a == 0 ? 0 : uint8_t(std::min(255, (c * 255 + a / 2) / a)); }

// Takes straight components and builds cairo's ARGB32 word: alpha in the top byte, then red, green
// and blue, each multiplied by alpha.
inline uint32_t pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return (uint32_t(a) << 24) | (uint32_t(premultiply(r, a)) << 16) | (uint32_t(premultiply(g, a)) << 8) |
         premultiply(b, a);
}

// Sizes below 1 are raised to 1. On failure cairo returns an error surface rather than null, so
// the status has to be asked; callers get null and otherwise own the surface.
cairo_surface_t* newSurface(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// Rows are stepped by the stride in bytes, which cairo chooses and which may exceed four bytes per
// pixel times the width. The surface must have been flushed.
uint32_t* row(cairo_surface_t* s, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s));
}

// ----- PNG (libpng's simplified interface) -----

cairo_surface_t* decodePNG(const uint8_t* data, size_t size) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) return nullptr;
  // Set before PNG_IMAGE_SIZE() is used, as the format decides the buffer size: four bytes per
  // pixel here, whatever the file holds.
  img.format = PNG_FORMAT_RGBA;
  // Checked from the header before any pixel memory is allocated. The limit keeps the RGBA buffer
  // at 16384 * 16384 * 4 bytes, that is 1 GiB, at most.
  if (img.width == 0 || img.height == 0 || img.width > 16384 || img.height > 16384) {
    png_image_free(&img);
    return nullptr;
  }
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&img);
    return nullptr;
  }
  int w = int(img.width), h = int(img.height);
  cairo_surface_t* s = newSurface(w, h);
  if (!s) return nullptr;
  cairo_surface_flush(s);
  for (int y = 0; y < h; ++y) {
    uint32_t* out = row(s, y);
    const uint8_t* in = rgba.data() + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x, in += 4) out[x] = pack(in[0], in[1], in[2], in[3]);
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// Straight RGBA bytes, tightly packed with no padding between rows, as the PNG writer expects when
// given a row stride of 0.
std::vector<uint8_t> toRGBA(cairo_surface_t* s) {
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  cairo_surface_flush(s);
  for (int y = 0; y < h; ++y) {
    const uint32_t* in = row(s, y);
    uint8_t* out = rgba.data() + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x, out += 4) {
      uint32_t p = in[x];
      uint8_t a = uint8_t(p >> 24);
      out[0] = unpremultiply(uint8_t(p >> 16), a);
      out[1] = unpremultiply(uint8_t(p >> 8), a);
      out[2] = unpremultiply(uint8_t(p), a);
      out[3] = a;
    }
  }
  return rgba;
}

std::vector<uint8_t> encodePNGSurface(cairo_surface_t* s) {
  std::vector<uint8_t> rgba = toRGBA(s);
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = png_uint_32(cairo_image_surface_get_width(s));
  img.height = png_uint_32(cairo_image_surface_get_height(s));
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // The first call has no buffer and only works out the size needed; the second one writes. An
  // empty result means failure.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr) || size == 0) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

// ----- JPEG (libjpeg) -----

struct JpegError {
  // Must stay the first member: jpegErrorExit() gets a pointer to mgr and casts it back to the
  // whole JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg expects this handler not to return, and its default one ends the process. Jumping back
// to the setjmp() in the running function turns a broken image into an ordinary failure.
void jpegErrorExit(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(err->jump, 1);
}
// Drops warnings and trace messages; errors still arrive through error_exit.
void jpegQuiet(j_common_ptr, int) {}

// Kept free of objects with destructors between setjmp and longjmp.
bool decodeJPEGInto(const uint8_t* data, size_t size, cairo_surface_t** out) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.emit_message = jpegQuiet;
  // Both pointers change after setjmp(); without volatile their values would be indeterminate
  // after a longjmp() and the clean-up could free the wrong thing.
  cairo_surface_t* volatile surface = nullptr;
  uint8_t* volatile line = nullptr;
  // Reached again by longjmp() from any libjpeg error below. Pointers that are still null had not
  // been allocated when the error struck.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    if (surface) cairo_surface_destroy(surface);
    std::free(line);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // libjpeg turns YCCK into CMYK but not CMYK into RGB, so for both kinds the last step is done by
  // hand in the pixel loop.
  bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  int w = int(info.output_width), h = int(info.output_height), comps = info.output_components;
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  surface = newSurface(w, h);
  if (!surface) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Plain malloc() rather than a vector, because longjmp() would skip a destructor.
  line = static_cast<uint8_t*>(std::malloc(size_t(w) * size_t(comps)));
  cairo_surface_flush(surface);
  while (info.output_scanline < info.output_height) {
    // Read before the call below, since jpeg_read_scanlines() moves output_scanline on.
    int y = int(info.output_scanline);
    JSAMPROW rows[1] = {line};
    jpeg_read_scanlines(&info, rows, 1);
    uint32_t* o = row(surface, y);
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = line + size_t(x) * size_t(comps);
      if (cmyk) {
        // Adobe's CMYK JPEGs store the inks inverted.
        int k = p[3];
        // Inverted, 255 means no ink, so each component is simply darkened by the key: 200 with
        // key 128 gives 200 * 128 / 255 = 100, and key 0 gives black.
        o[x] = pack(uint8_t(p[0] * k / 255), uint8_t(p[1] * k / 255), uint8_t(p[2] * k / 255), 255);
      } else {
        o[x] = pack(p[0], p[1], p[2], 255);
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::free(line);
  cairo_surface_mark_dirty(surface);
  *out = surface;
  return true;
}

// libjpeg allocates the output buffer, as the caller passes in a null one; on success the caller
// owns it and releases it with free(). As in the decoder, nothing with a destructor may live
// across the setjmp().
bool encodeJPEGInto(cairo_surface_t* s, int quality, unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.emit_message = jpegQuiet;
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  uint8_t* volatile line = static_cast<uint8_t*>(std::malloc(size_t(w) * 3));
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::free(line);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = JDIMENSION(w);
  info.image_height = JDIMENSION(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  cairo_surface_flush(s);
  while (info.next_scanline < info.image_height) {
    const uint32_t* in = row(s, int(info.next_scanline));
    for (int x = 0; x < w; ++x) {
      // Premultiplied components are the colour over black.
      line[x * 3] = uint8_t(in[x] >> 16);
      line[x * 3 + 1] = uint8_t(in[x] >> 8);
      line[x * 3 + 2] = uint8_t(in[x]);
    }
    JSAMPROW rows[1] = {line};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::free(line);
  return true;
}

std::optional<std::vector<uint8_t>> readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // The encoders answer an empty vector on failure. Refusing it before the file is opened keeps an
  // existing file from being truncated.
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

// Goes by the leading bytes, not by a file name. The length is tested first, so short input is
// never read past its end.
std::optional<ImageFormat> sniffImageFormat(const uint8_t* d, size_t n) {
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 8 && std::memcmp(d, png, 8) == 0) return ImageFormat::PNG;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::JPEG;
  return std::nullopt;
}

void Bitmap::SurfaceRelease::operator()(_cairo_surface* s) const { cairo_surface_destroy(s); }

Bitmap::Bitmap(int w, int h, double scale, std::string name)
    : Image(std::move(name), {}, scale > 0 ? scale : 1) {
  cairo_surface_t* s = newSurface(std::max(1, w), std::max(1, h));
  // A size that cannot be allocated falls back to a single pixel, so the size is read back from
  // the surface instead of being taken from w and h.
  if (!s) s = newSurface(1, 1);
  surface_.reset(s, SurfaceRelease{});
  // The logical size is pixels divided by scale: 200 x 100 pixels at scale 2 measure 100 x 50.
  size_ = {pixelWidth() / scale_, pixelHeight() / scale_};
}

Bitmap::Bitmap(std::shared_ptr<_cairo_surface> surface, double scale, std::string name)
    : Image(std::move(name), {}, scale > 0 ? scale : 1), surface_(std::move(surface)) {
  size_ = {pixelWidth() / scale_, pixelHeight() / scale_};
}

// The copy shares the surface, so drawing into one shows in the other.
Bitmap::Bitmap(const Bitmap&) = default;
Bitmap::~Bitmap() = default;

int Bitmap::pixelWidth() const { return cairo_image_surface_get_width(surface_.get()); }
int Bitmap::pixelHeight() const { return cairo_image_surface_get_height(surface_.get()); }

Bitmap::Pixel Bitmap::pixel(int x, int y) const {
  // Coordinates outside the image give a default Pixel instead of reading beyond the surface.
  if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return {};
  cairo_surface_flush(surface_.get());
  uint32_t p = row(surface_.get(), y)[x];
  uint8_t a = uint8_t(p >> 24);
  return {unpremultiply(uint8_t(p >> 16), a), unpremultiply(uint8_t(p >> 8), a), unpremultiply(uint8_t(p), a), a};
}

// Looks at the pixels themselves and stops at the first one that is not fully opaque, so an opaque
// image costs a full scan.
bool Bitmap::hasAlpha() const {
  cairo_surface_flush(surface_.get());
  for (int y = 0; y < pixelHeight(); ++y) {
    const uint32_t* r = row(surface_.get(), y);
    for (int x = 0; x < pixelWidth(); ++x)
      if ((r[x] >> 24) != 0xFF) return true;
  }
  return false;
}

std::shared_ptr<Image> Bitmap::copyWithCaps(EdgeInsets caps) const {
  // Cheap, as the pixels are shared and only the caps differ.
  auto copy = std::make_shared<Bitmap>(*this);
  copy->caps_ = caps;
  return copy;
}

std::shared_ptr<Bitmap> Bitmap::fromData(const uint8_t* data, size_t size, double scale) {
  if (!data || size == 0) return nullptr;
  auto format = sniffImageFormat(data, size);
  if (!format) return nullptr;
  cairo_surface_t* s = nullptr;
  if (*format == ImageFormat::PNG) s = decodePNG(data, size);
  else if (!decodeJPEGInto(data, size, &s)) s = nullptr;
  if (!s) return nullptr;
  return std::shared_ptr<Bitmap>(
      new Bitmap(std::shared_ptr<_cairo_surface>(s, SurfaceRelease{}), scale, ""));
}

std::shared_ptr<Bitmap> Bitmap::fromFile(const std::filesystem::path& path, double scale) {
  auto bytes = readAll(path);
  if (!bytes) return nullptr;
  // A scale of 0 or less is taken from the file name: a stem ending in @2x gives 2, @3x gives 3,
  // anything else 1.
  if (scale <= 0) scale = path.stem().string().ends_with("@2x") ? 2 : path.stem().string().ends_with("@3x") ? 3 : 1;
  auto b = fromData(*bytes, scale);
  if (b) b->name_ = path.filename().string();
  return b;
}

std::shared_ptr<Bitmap> Bitmap::named(const std::string& name) {
  if (name.empty()) return nullptr;
  std::string stem = name, ext;
  for (const char* e : {".png", ".jpg", ".jpeg", ".PNG", ".JPG"}) {
    // The name must be longer than the extension, so a name that is just ".png" does not end up
    // with an empty stem.
    if (name.size() > std::strlen(e) && name.ends_with(e)) {
      stem = name.substr(0, name.size() - std::strlen(e));
      ext = e + 1;
      break;
    }
  }
  if (stem.ends_with("@2x")) stem.resize(stem.size() - 3);
  std::vector<std::pair<std::string, std::string>> tries;
  std::vector<std::string> exts = ext.empty() ? std::vector<std::string>{"png", "jpg", "jpeg"} : std::vector<std::string>{ext};
  for (auto& e : exts) {
    tries.push_back({stem + "@2x", e});
    tries.push_back({stem, e});
  }
  const Bundle& bundle = Bundle::main();
  // The whole list is tried at the top level before the images folder. A file that is found but
  // cannot be decoded does not end the search.
  for (const char* sub : {"", "images"}) {
    for (auto& [n, e] : tries) {
      if (auto path = bundle.pathForResource(n, e, sub)) {
        if (auto b = fromFile(*path)) {
          // Replaces the file name set by fromFile(), so the image answers to the name it was
          // asked for, without an added @2x.
          b->name_ = name;
          return b;
        }
      }
    }
  }
  return nullptr;
}

namespace {
// An absolute path is taken only inside the package or the data folder (a
// skin kept in the Documents folder names its images so).
bool insideAllowedFolder(const std::filesystem::path& path) {
  std::error_code ec;
  // Resolves links and ".." before the comparison, so a path cannot lead out of a folder it only
  // appears to be in. The weak form also accepts a path whose last parts do not exist.
  auto file = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  for (const auto& root : {Bundle::main().resourcesFolder(), dataFolder()}) {
    auto base = std::filesystem::weakly_canonical(root, ec);
    if (ec || base.empty()) continue;
    // Compared part by part: below /data, /data/skins/a.png becomes skins/a.png, whereas
    // /data2/a.png becomes ../data2/a.png and is refused.
    auto rel = file.lexically_relative(base);
    if (!rel.empty() && *rel.begin() != "..") return true;
  }
  return false;
}
}  // namespace

// An absolute path outside the allowed folders gives null, just like an image that cannot be
// loaded.
std::shared_ptr<Image> loadPackageImage(const std::string& name) {
  std::filesystem::path path(name);
  if (path.is_absolute()) return insideAllowedFolder(path) ? Bitmap::fromFile(path) : nullptr;
  return Bitmap::named(name);
}

std::shared_ptr<Bitmap> Bitmap::draw(int w, int h, double scale, const std::function<void(GraphicsContext&)>& fn) {
  auto b = std::make_shared<Bitmap>(w, h, scale);
  if (fn) {
    // The inner scope ends the context before the surface is flushed and handed out.
    GraphicsContext context(b->surface(), b->scale());
    fn(context);
  }
  cairo_surface_flush(b->surface());
  return b;
}

std::shared_ptr<Bitmap> Bitmap::scaledTo(int w, int h) const {
  w = std::max(1, w);
  h = std::max(1, h);
  auto out = std::make_shared<Bitmap>(w, h, scale_, name_);
  cairo_t* cr = cairo_create(out->surface());
  // Set before the source, because cairo fixes a pattern to the transformation in force when it is
  // set. Going from 100 to 50 pixels wide gives a factor of 0.5. The scale property is kept, so
  // the logical size changes with the pixels.
  cairo_scale(cr, double(w) / pixelWidth(), double(h) / pixelHeight());
  cairo_set_source_surface(cr, surface_.get(), 0, 0);
  // Filtering at the border reads beyond the image; repeating the edge pixels there keeps
  // transparency from bleeding into the edges.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out->surface());
  return out;
}

std::vector<uint8_t> Bitmap::encodePNG() const { return encodePNGSurface(surface_.get()); }

std::vector<uint8_t> Bitmap::encodeJPEG(double quality) const {
  // Maps 0 to 1 onto libjpeg's scale of 1 to 100: 0.85 becomes 85, and 0 is raised to 1.
  int q = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  q = std::clamp(q, 1, 100);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> out;
  if (encodeJPEGInto(surface_.get(), q, &buffer, &size) && buffer) out.assign(buffer, buffer + size);
  std::free(buffer);
  return out;
}

bool Bitmap::writePNG(const std::filesystem::path& path) const { return writeAll(path, encodePNG()); }
bool Bitmap::writeJPEG(const std::filesystem::path& path, double quality) const {
  return writeAll(path, encodeJPEG(quality));
}

}  // namespace phone
