// Images named by absolute path (skin files) load from the package or the
// data folder only.
#include <gtest/gtest.h>

#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphics.h"
#include "support/temp_dir.h"

namespace {

// Checks which absolute paths the image loader accepts: a skin file in the package loads, a copy
// in the data folder loads once that folder is set, and a copy elsewhere is refused.
TEST(PackageImageTest, AbsolutePathsLoadOnlyInsideThePackageOrTheDataFolder) {
  phone::Bundle::main().setResourcesFolder(KIV_TEST_RESOURCES_DIR);
  phone::installGraphics();
  auto skinFile = std::filesystem::path(KIV_TEST_RESOURCES_DIR) / "skins" / "default" / "skin_back_btn.png";
  auto inPackage = phone::Image::named(skinFile.string());
  ASSERT_TRUE(inPackage);
  EXPECT_GT(inPackage->size().width, 0);

  testsupport::TempDir data, elsewhere;
  auto bytes = phone::readFile(skinFile).value();
  phone::writeFileAtomically(data.path() / "own.png", bytes, std::filesystem::perms::owner_all);
  // Both copies hold the same bytes, so the different answers below turn on the folder and not on
  // the content.
  phone::writeFileAtomically(elsewhere.path() / "other.png", bytes, std::filesystem::perms::owner_all);
  phone::setDataFolder(data.path());
  EXPECT_TRUE(phone::Image::named((data.path() / "own.png").string()));
  EXPECT_FALSE(phone::Image::named((elsewhere.path() / "other.png").string()));
  // The text starts with the data folder, but ".." steps out of it again; comparing prefixes alone
  // would let this through.
  EXPECT_FALSE(phone::Image::named((data.path() / ".." / elsewhere.path().filename() / "other.png").string()));
  phone::setDataFolder({});
  phone::uninstallGraphics();
}

}  // namespace
