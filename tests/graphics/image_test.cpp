// Bitmaps: decoding, encoding, package images by name, scaling, stretching.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "graphics/render_support.h"
#include "platform/foundation/bundle.h"

using namespace phone;
using kivtest::colourDistance;
using kivtest::describe;

namespace {

// 8 x 4 pixels: the left half red, the right half half-transparent blue.
std::shared_ptr<Bitmap> sample() {
  // The size is given in pixels, and at scale 1 a point is a pixel, so the rects below split the
  // picture exactly at x = 4. The blue half's alpha of 0.5 is stored as about 128 of 255, the
  // value the tests below look for.
  return Bitmap::draw(8, 4, 1, [](GraphicsContext& c) {
    c.setFillColor(Color::red());
    c.fillRect({0, 0, 4, 4});
    c.setFillColor(Color(0, 0, 1, 0.5));
    c.fillRect({4, 0, 4, 4});
  });
}

// A folder of package resources for one test, the bundle's folder while it lives.
class ResourcesFolder {
 public:
  // Remembers the bundle's folder before replacing it, so the destructor can put it back. The
  // process id in the name keeps test programs running side by side apart, but two of these
  // objects alive at once in one process would share a folder.
  ResourcesFolder() : old_(Bundle::main().resourcesFolder()) {
    dir_ = std::filesystem::temp_directory_path() / ("kiv-gfx-res-" + std::to_string(::getpid()));
    // Process ids come round again, so files left under the same name by an earlier run are
    // cleared first.
    std::filesystem::remove_all(dir_);
    // The subfolder is made here because opening a file for writing does not create its folder.
    std::filesystem::create_directories(dir_ / "images");
    Bundle::main().setResourcesFolder(dir_);
  }
  // The bundle gets its old folder back before this one is deleted, so it does not point at a
  // folder that is gone.
  ~ResourcesFolder() {
    Bundle::main().setResourcesFolder(old_);
    std::filesystem::remove_all(dir_);
  }
  // The name is relative to the folder and may lead into images. Binary mode keeps the encoded
  // bytes as they are on every platform.
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path old_, dir_;
};

}  // namespace

TEST(Bitmap, SizeInPointsIsPixelsOverScale) {
  Bitmap b(64, 32, 2);
  EXPECT_EQ(b.pixelWidth(), 64);
  EXPECT_EQ(b.pixelHeight(), 32);
  EXPECT_EQ(b.size(), (Size{32, 16}));
  EXPECT_EQ(b.scale(), 2);
  // A new bitmap starts fully transparent.
  EXPECT_EQ(b.pixel(0, 0).a, 0);
  // Reading outside the bitmap gives an empty pixel instead of failing. Columns run from 0 to 63,
  // so 64 is the first one past the right edge.
  EXPECT_EQ(b.pixel(-1, 0), Bitmap::Pixel{});
  EXPECT_EQ(b.pixel(64, 0), Bitmap::Pixel{});
}

TEST(Bitmap, PNGRoundTripKeepsEveryPixel) {
  auto b = sample();
  auto png = b->encodePNG();
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(sniffImageFormat(png.data(), png.size()), ImageFormat::PNG);
  auto back = Bitmap::fromData(png);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->pixelWidth(), 8);
  ASSERT_EQ(back->pixelHeight(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      auto a = b->pixel(x, y), c = back->pixel(x, y);
      // Colours may be off by a little after the trip, but alpha must come back exactly.
      EXPECT_LE(colourDistance(a, c.r, c.g, c.b), 3) << x << "," << y;
      EXPECT_EQ(a.a, c.a);
    }
  EXPECT_LE(colourDistance(back->pixel(1, 1), 255, 0, 0), 2);
  EXPECT_NEAR(back->pixel(6, 1).a, 128, 2);
  EXPECT_TRUE(back->hasAlpha());
}

TEST(Bitmap, JPEGQualityTradesSizeForFidelity) {
  // A photo-like picture: a gradient with some detail.
  auto photo = Bitmap::draw(64, 64, 1, [](GraphicsContext& c) {
    c.drawLinearGradient({{0, Color::red()}, {1, Color::blue()}}, {0, 0}, {64, 64});
    c.setStrokeColor(Color::white());
    // The white diagonals give the encoder fine detail to lose; they run from (i, 0) to (0, i), so
    // they stay in the upper left half.
    for (int i = 0; i < 64; i += 6) c.strokeLineSegments({{double(i), 0}, {0, double(i)}});
  });
  auto low = photo->encodeJPEG(0.1), high = photo->encodeJPEG(0.95);
  ASSERT_FALSE(low.empty());
  ASSERT_FALSE(high.empty());
  EXPECT_EQ(sniffImageFormat(high.data(), high.size()), ImageFormat::JPEG);
  EXPECT_LT(low.size(), high.size());
  auto back = Bitmap::fromData(high);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixelWidth(), 64);
  // JPEG has no alpha channel, so a decoded one is opaque.
  EXPECT_FALSE(back->hasAlpha());
  // This point lies beyond the last diagonal, on the smooth gradient, where a lossy copy should
  // still be close to the original.
  auto p = back->pixel(60, 60), q = photo->pixel(60, 60);
  EXPECT_LE(colourDistance(p, q.r, q.g, q.b), 30) << describe(p) << " vs " << describe(q);
}

TEST(Bitmap, JPEGOfTransparencyIsBlack) {
  Bitmap clear(4, 4);
  auto back = Bitmap::fromData(clear.encodeJPEG(0.8));
  ASSERT_TRUE(back);
  EXPECT_LE(colourDistance(back->pixel(1, 1), 0, 0, 0), 6);
}

TEST(Bitmap, BytesThatAreNoImageDecodeToNothing) {
  struct Case {
    const char* what;
    // A std::string with its length given, because the JPEG sample holds a zero byte that would
    // end a plain C string after four bytes.
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "hello, this is not an image"},
      {"png signature only", std::string("\x89PNG\r\n\x1a\n", 8)},
      {"jpeg start only", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)},
  };
  for (auto& c : cases) EXPECT_EQ(Bitmap::fromData(c.bytes), nullptr) << c.what;
  // A PNG cut in the middle.
  auto png = sample()->encodePNG();
  // Half the bytes still begin with a proper PNG signature, so it takes the decoder itself to
  // notice that the rest is gone.
  png.resize(png.size() / 2);
  EXPECT_EQ(Bitmap::fromData(png), nullptr);
}

TEST(Bitmap, PackageImagesByName) {
  ResourcesFolder res;
  auto red = Bitmap::draw(4, 4, 1, [](GraphicsContext& c) {
    c.setFillColor(Color::red());
    c.fillRect({0, 0, 4, 4});
  });
  res.write("plain.png", red->encodePNG());
  // Eight pixels at @2x make 4 points, the same size as the plain file beside it, so only the
  // scale shows which of the two was loaded. The @2x one must win, even when asked for as
  // retina.png.
  res.write("retina@2x.png", red->scaledTo(8, 8)->encodePNG());
  res.write("retina.png", red->encodePNG());
  res.write("photo.jpg", red->encodeJPEG(0.9));
  // This one is asked for as nested, without its folder, so the lookup has to search images as
  // well.
  res.write("images/nested.png", red->encodePNG());
  // The file exists but does not decode, and the lookup must answer as if it were missing.
  res.write("broken.png", {1, 2, 3});

  struct Case {
    std::string name;
    bool found;
    double scale;
    Size size;
  } cases[] = {
      {"plain", true, 1, {4, 4}},     {"plain.png", true, 1, {4, 4}},  {"retina", true, 2, {4, 4}},
      {"retina.png", true, 2, {4, 4}}, {"photo", true, 1, {4, 4}},     {"photo.jpg", true, 1, {4, 4}},
      {"nested", true, 1, {4, 4}},    {"missing", false, 0, {}},       {"missing.png", false, 0, {}},
      {"broken", false, 0, {}},       {"../plain", false, 0, {}},      {"", false, 0, {}},
  };
  for (auto& c : cases) {
    auto b = Bitmap::named(c.name);
    EXPECT_EQ(b != nullptr, c.found) << c.name;
    if (!b) continue;
    EXPECT_EQ(b->scale(), c.scale) << c.name;
    EXPECT_EQ(b->size(), c.size) << c.name;
    // The bitmap carries the name as it was asked for, with or without the extension, and not the
    // file it came from.
    EXPECT_EQ(b->name(), c.name);
  }

  // Through the view tree's seam once installed; missing names give nothing.
  installGraphics();
  auto viaSeam = Image::named("plain.png");
  ASSERT_TRUE(viaSeam);
  // The cast shows that the installed loader answered, with real pixels behind the image.
  EXPECT_NE(dynamic_cast<Bitmap*>(viaSeam.get()), nullptr);
  EXPECT_EQ(Image::named("missing"), nullptr);
  // The loader is global, so it is removed both for the check below and for the tests that follow.
  uninstallGraphics();
  EXPECT_NE(Image::named("missing"), nullptr) << "the headless loader answers every name";
}

TEST(Bitmap, FromFileReadsTheScaleFromTheName) {
  ResourcesFolder res;
  // The sample's 8 x 4 pixels become 4 x 2 points once the @2x in the name is read as scale 2.
  res.write("icon@2x.png", sample()->encodePNG());
  auto b = Bitmap::fromFile(res.dir() / "icon@2x.png");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->scale(), 2);
  EXPECT_EQ(b->size(), (Size{4, 2}));
  EXPECT_EQ(Bitmap::fromFile(res.dir() / "none.png"), nullptr);
}

TEST(Bitmap, ScaledToMakesANewBitmapOfThatPixelSize) {
  auto b = sample();
  auto big = b->scaledTo(80, 40);
  ASSERT_EQ(big->pixelWidth(), 80);
  ASSERT_EQ(big->pixelHeight(), 40);
  // Enlarged ten times, the colours meet at x = 40. Pixels 10 and 70 lie well to either side,
  // clear of any blending at the seam.
  EXPECT_LE(colourDistance(big->pixel(10, 20), 255, 0, 0), 3);
  EXPECT_NEAR(big->pixel(70, 20).a, 128, 3);
  auto small = b->scaledTo(2, 1);
  EXPECT_EQ(small->pixelWidth(), 2);
  // Each of the two pixels stands for a 4 x 4 block of the sample, and the left block is all red.
  EXPECT_LE(colourDistance(small->pixel(0, 0), 255, 0, 0), 3);
  // The original is untouched.
  EXPECT_EQ(b->pixelWidth(), 8);
}

TEST(Bitmap, StretchableImageKeepsItsCaps) {
  // 30 x 30: a 10-pixel red frame round a white middle.
  auto framed = Bitmap::draw(30, 30, 1, [](GraphicsContext& c) {
    c.setFillColor(Color::red());
    c.fillRect({0, 0, 30, 30});
    c.setFillColor(Color::white());
    c.fillRect({10, 10, 10, 10});
  });
  auto stretchable = framed->resizable({10, 10, 10, 10});
  ASSERT_NE(dynamic_cast<Bitmap*>(stretchable.get()), nullptr) << "caps keep the pixels";
  EXPECT_EQ(stretchable->capInsets(), (EdgeInsets{10, 10, 10, 10}));
  // The 10-pixel caps keep their size, so the white middle grows from 10 x 10 to 80 x 40 and
  // covers x from 10 to 90 and y from 10 to 50. The cases probe just inside it, at 12 and 88
  // across and at 12 and 48 down.
  auto out = Bitmap::draw(100, 60, 1, [&](GraphicsContext& c) { c.drawImage(*stretchable, {0, 0, 100, 60}); });
  struct Case {
    int x, y;
    bool red;
  } cases[] = {{5, 30, true}, {95, 30, true}, {50, 5, true}, {50, 55, true},
               {12, 30, false}, {88, 30, false}, {50, 12, false}, {50, 48, false}, {50, 30, false}};
  for (auto& c : cases) {
    auto p = out->pixel(c.x, c.y);
    if (c.red) EXPECT_LE(colourDistance(p, 255, 0, 0), 6) << c.x << "," << c.y << " " << describe(p);
    else EXPECT_LE(colourDistance(p, 255, 255, 255), 6) << c.x << "," << c.y << " " << describe(p);
  }
  // Stretched plainly, the frame would grow with the image.
  auto plain = Bitmap::draw(100, 60, 1, [&](GraphicsContext& c) { c.drawImage(*framed, {0, 0, 100, 60}); });
  // Without caps the width grows by 100/30, so the left side of the frame is about 33 pixels wide
  // and x = 20 is still red, where the capped image is already white.
  EXPECT_LE(colourDistance(plain->pixel(20, 30), 255, 0, 0), 6);
}

TEST(Bitmap, DrawingIntoABitmapAtScaleTwo) {
  auto b = Bitmap::draw(20, 20, 2, [](GraphicsContext& c) {
    c.setFillColor(Color::green());
    c.fillRect({0, 0, 5, 5});  // points: 10 x 10 pixels
  });
  EXPECT_EQ(b->size(), (Size{10, 10}));
  // The square covers pixels 0 to 9 each way, so (9, 9) is its last pixel and (10, 10) the first
  // one left transparent.
  EXPECT_LE(colourDistance(b->pixel(9, 9), 0, 255, 0), 3);
  EXPECT_EQ(b->pixel(10, 10).a, 0);
}
