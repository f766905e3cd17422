/*
 * Shows a source's pictures as a list under a navigation bar and hands the chosen one to a
 * delegate; it also saves pictures into the album folder that the list can show. reloadItems()
 * fills items_ from scripted pictures or folders, and the list controller reads its rows from
 * there through a weak reference to the picker. A tapped row goes to chooseItem(), which decodes
 * the picture and passes it on through finish(). The scripted pictures and the chosen folder are
 * shared by the whole process under one mutex, while a picker's items stay as they were until the
 * next reload.
 */
#include "platform/media/image_picker.h"

#include <SDL.h>
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/graphics/graphics_context.h"
#include "platform/ui/alert.h"
#include "platform/ui/label.h"

namespace phone {

namespace {

// The mutex guards both fields. An unset folder means the default applies, which differs from a
// folder that is set but does not exist.
struct Environment {
  std::mutex mutex;
  std::vector<std::shared_ptr<Bitmap>> scripted;
  std::optional<std::filesystem::path> folder;
};

// Returns the reference without locking, so each caller takes the mutex itself. The mutex is not
// recursive: a caller must release it before calling offeredPicturesFolder(), which locks it
// again.
Environment& environment() {
  static Environment env;
  return env;
}

// Judges by the extension alone, ignoring case, so "a.JPG" passes. A damaged file is therefore
// listed too, and is refused only when chooseItem() fails to decode it.
bool isPictureFile(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// The picture files directly in a folder, by name.
std::vector<ImagePickerController::Item> picturesIn(const std::filesystem::path& folder) {
  std::vector<ImagePickerController::Item> items;
  std::error_code ec;
  // The error_code forms keep a missing or unreadable folder from throwing: it gives an empty
  // list, and an error midway ends the loop with the items found so far.
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    // A separate error code, so that one entry that cannot be examined is skipped without ending
    // the whole loop through ec.
    std::error_code fe;
    if (!it->is_regular_file(fe) || !isPictureFile(it->path())) continue;
    items.push_back({it->path().filename().string(), it->path(), nullptr});
  }
  // Directory order is unspecified, hence the sort. It compares characters, not numbers:
  // "IMG_10000.jpg" comes before "IMG_9999.jpg".
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.title < b.title; });
  return items;
}

std::string sourceTitle(ImagePickerSourceType s) {
  switch (s) {
    case ImagePickerSourceType::Camera: return platformString("Camera");
    case ImagePickerSourceType::SavedPhotosAlbum: return platformString("Saved Photos");
    case ImagePickerSourceType::PhotoLibrary: break;
  }
  return platformString("Photos");
}

}  // namespace

// ----- the list of pictures -----

class ImagePickerController::ListController : public ViewController,
                                               public TableViewDataSource,
                                               public TableViewDelegate {
 public:
  ListController() { setEdgesForExtendedLayout(RectEdge::None); }
  void setOwner(ImagePickerController* owner) { owner_ = owner; }
  const char* className() const override { return "ImagePickerList"; }

  void viewDidLoad() override {
    View* v = view();
    v->setBackgroundColor(Color::white());
    table_ = std::make_shared<TableView>(v->bounds());
    table_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    table_->setRowHeight(60);
    table_->setDataSource(this);
    table_->setDelegate(this);
    v->addSubview(table_);
    empty_ = std::make_shared<Label>(Rect{20, 120, v->bounds().size.width - 40, 90});
    empty_->setNumberOfLines(0);
    empty_->setTextAlignment(TextAlignment::Center);
    empty_->setTextColor(Color::gray());
    empty_->setFont(Font::boldSystem(18));
    v->addSubview(empty_);
    auto cancel = std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel);
    cancel->setAction([this] {
      if (auto* o = owner_.get()) o->cancel();
    });
    navigationItem()->setRightBarButtonItem(cancel);
    reload();
  }

  // Thumbnails are kept by row number, so they must go whenever the items change, or row 0 would
  // show the previous source's picture. Before the view is loaded there is no table and nothing
  // more to do; viewDidLoad() calls this again once the table and label exist.
  void reload() {
    thumbnails_.clear();
    if (!table_) return;
    auto* o = owner_.get();
    empty_->setHidden(o && !o->items_.empty());
    // A plain message: where the pictures are kept on this machine is no
    // business of the user's.
    empty_->setText(platformString("No Pictures"));
    table_->reloadData();
  }

  TableView* table() const { return table_.get(); }

  int numberOfRows(TableView&, int) override {
    auto* o = owner_.get();
    return o ? int(o->items_.size()) : 0;
  }

  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath p) override {
    auto cell = table.dequeueReusableCell("Picture");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Picture");
    auto* o = owner_.get();
    if (!o || p.row < 0 || size_t(p.row) >= o->items_.size()) return cell;
    const Item& item = o->items_[size_t(p.row)];
    cell->textLabel()->setText(item.title);
    cell->imageView()->setImage(thumbnail(size_t(p.row), item));
    return cell;
  }

  void didSelectRow(TableView& table, IndexPath p) override {
    table.deselectRow(p, false);
    // A negative row becomes a huge size_t and fails the range check in chooseItem().
    if (auto* o = owner_.get()) o->chooseItem(size_t(p.row));
  }

 private:
  // Makes a row's small picture on first request and keeps it until reload(). A file that does not
  // decode is remembered as null, so it is not read again each time its row appears.
  std::shared_ptr<Image> thumbnail(size_t index, const Item& item) {
    auto found = thumbnails_.find(index);
    if (found != thumbnails_.end()) return found->second;
    std::shared_ptr<Bitmap> full = item.picture;
    if (!full && item.file) full = Bitmap::fromFile(*item.file, 1);
    std::shared_ptr<Image> thumb;
    if (full && full->pixelWidth() > 0 && full->pixelHeight() > 0) {
      // The picture fitted into a square of 50 points (at scale 2), so that
      // every row's title starts at the same place.
      double k = 100.0 / std::max(full->pixelWidth(), full->pixelHeight());
      // w and h are pixels on the 100-pixel canvas, while drawing is in points, two pixels each. A
      // 400 by 200 picture gives k = 0.25, w = 100, h = 50, and is drawn at (0, 12.5) with size 50
      // by 25. Halving the margin centres it and halving again turns pixels into points, hence the
      // division by 4. Pictures smaller than the canvas are enlarged.
      double w = full->pixelWidth() * k, h = full->pixelHeight() * k;
      thumb = Bitmap::draw(100, 100, 2, [&](GraphicsContext& g) {
        g.drawImage(*full, {(100 - w) / 4, (100 - h) / 4, w / 2, h / 2});
      });
    }
    thumbnails_[index] = thumb;
    return thumb;
  }

  // Weak, because the picker owns this list; once the picker is gone the list has no rows and its
  // actions do nothing.
  WeakRef<ImagePickerController> owner_;
  std::shared_ptr<TableView> table_;
  std::shared_ptr<Label> empty_;
  std::map<size_t, std::shared_ptr<Image>> thumbnails_;
};

// ----- the picker -----

ImagePickerController::ImagePickerController() : NavigationController(std::make_shared<ListController>()) {
  // The base class was just given the list as its only controller, so the front one is known to be
  // a ListController. The owner can be set only now, as the list is made before the picker's own
  // members.
  list_ = std::static_pointer_cast<ListController>(viewControllers().front());
  list_->setOwner(this);
}

ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType source) {
  // The album and the library count as available even when they hold no pictures; the list then
  // shows its empty message.
  if (source != ImagePickerSourceType::Camera) return true;
  {
    std::lock_guard<std::mutex> lock(environment().mutex);
    if (!environment().scripted.empty()) return true;
  }
  auto folder = offeredPicturesFolder();
  std::error_code ec;
  return folder && std::filesystem::is_directory(*folder, ec);
}

std::vector<std::string> ImagePickerController::availableMediaTypes(ImagePickerSourceType source) {
  if (!isSourceTypeAvailable(source)) return {};
  return {kMediaTypeImage};
}

void ImagePickerController::setSourceType(ImagePickerSourceType source) {
  if (!isSourceTypeAvailable(source)) return;
  source_ = source;
  if (list_) list_->setTitle(sourceTitle(source_));
  // Before the view is loaded nothing is read from disk; viewDidLoad() then loads the source set
  // last.
  if (isViewLoaded()) reloadItems();
}

void ImagePickerController::viewDidLoad() {
  NavigationController::viewDidLoad();
  list_->setTitle(sourceTitle(source_));
  reloadItems();
}

void ImagePickerController::reloadItems() {
  items_.clear();
  std::vector<std::shared_ptr<Bitmap>> scripted;
  {
    std::lock_guard<std::mutex> lock(environment().mutex);
    // Copying the pointers keeps the lock short: folders are read without it, and
    // offeredPicturesFolder() can take it.
    scripted = environment().scripted;
  }
  auto folder = offeredPicturesFolder();
  auto append = [this](std::vector<Item> more) { items_.insert(items_.end(), more.begin(), more.end()); };
  switch (source_) {
    case ImagePickerSourceType::Camera:
      // Scripted pictures take the place of the folder; the two are never mixed.
      if (!scripted.empty()) {
        for (size_t i = 0; i < scripted.size(); ++i)
          items_.push_back({"Picture " + std::to_string(i + 1), std::nullopt, scripted[i]});
      } else if (folder) {
        append(picturesIn(*folder));
      }
      break;
    case ImagePickerSourceType::PhotoLibrary:
      // Album pictures come first, then the folder's. Each part is sorted by itself, so the whole
      // list is not in name order.
      append(picturesIn(savedPhotosAlbumFolder()));
      if (folder) append(picturesIn(*folder));
      break;
    case ImagePickerSourceType::SavedPhotosAlbum:
      append(picturesIn(savedPhotosAlbumFolder()));
      break;
  }
  // Must follow the filling of items_, since the list takes its row count and its empty message
  // from there.
  if (list_) list_->reload();
}

bool ImagePickerController::chooseItem(size_t index) {
  // finished_ is set while the delegate is being told, so a second choice made from inside that
  // call is refused.
  if (finished_ || index >= items_.size()) return false;
  const Item& item = items_[index];
  PickedMedia media;
  media.originalImage = item.picture;
  media.file = item.file;
  if (!media.originalImage && item.file) media.originalImage = Bitmap::fromFile(*item.file, 1);
  // finished_ is still false here, so after the alert the user can choose another picture or
  // cancel.
  if (!media.originalImage) {
    auto alert = std::make_shared<AlertView>("", "The picture \"" + item.title + "\" could not be read.", nullptr, "OK");
    alert->show();
    return false;
  }
  // Both pointers share one bitmap; drawing into one would change the other.
  if (allowsEditing_) media.editedImage = media.originalImage;
  finish(std::move(media));
  return true;
}

void ImagePickerController::cancel() {
  if (finished_) return;
  finished_ = true;
  // Held across the call because the delegate may drop its last reference to the picker, and
  // finished_ is still written afterwards.
  auto keep = self();
  if (auto* d = delegate_.get()) {
    d->imagePickerDidCancel(*this);
  } else {
    dismissViewController(true);
  }
  finished_ = false;  // a picker may be shown again
}

// Does not test finished_ itself; chooseItem() has done so. The flag is set before the delegate is
// called and cleared after it, as in cancel(), so the same picker can be presented again.
void ImagePickerController::finish(PickedMedia media) {
  finished_ = true;
  auto keep = self();
  if (auto* d = delegate_.get()) {
    d->imagePickerDidFinishPicking(*this, media);
  } else {
    dismissViewController(true);
  }
  finished_ = false;
}

// ----- the environment -----

void ImagePickerController::setScriptedCameraPictures(std::vector<std::shared_ptr<Bitmap>> pictures) {
  std::lock_guard<std::mutex> lock(environment().mutex);
  environment().scripted.clear();
  // Nulls are dropped, so the rows are numbered without gaps: a, null, b become "Picture 1" and
  // "Picture 2".
  for (auto& p : pictures)
    if (p) environment().scripted.push_back(std::move(p));
}

void ImagePickerController::setPicturesFolder(std::optional<std::filesystem::path> folder) {
  std::lock_guard<std::mutex> lock(environment().mutex);
  environment().folder = std::move(folder);
}

std::optional<std::filesystem::path> ImagePickerController::offeredPicturesFolder() {
  {
    std::lock_guard<std::mutex> lock(environment().mutex);
    // A folder set explicitly wins, with or without a window, and is returned even if it does not
    // exist; isSourceTypeAvailable() makes that check for the camera.
    if (environment().folder) return environment().folder;
  }
  // The desktop window is up: the user can choose from his own pictures.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return userPicturesFolder();
  return std::nullopt;
}

std::filesystem::path ImagePickerController::userPicturesFolder() {
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
  // GLib may know no pictures directory and return null; the fallback is "Pictures" in the home
  // directory. The string belongs to GLib and is copied into the path.
  if (dir && *dir) return dir;
  return std::filesystem::path(g_get_home_dir()) / "Pictures";
}

void ImagePickerController::resetEnvironment() {
  std::lock_guard<std::mutex> lock(environment().mutex);
  environment().scripted.clear();
  environment().folder.reset();
}

// ----- the saved-photos album -----

std::filesystem::path savedPhotosAlbumFolder() { return dataFolder() / "Saved Photos"; }

std::optional<std::filesystem::path> saveImageToSavedPhotosAlbum(const Image& image, std::string* error) {
  auto fail = [error](const std::string& why) -> std::optional<std::filesystem::path> {
    if (error) *error = why;
    return std::nullopt;
  };
  const auto* bitmap = dynamic_cast<const Bitmap*>(&image);
  // An Image of another kind makes the cast null and is refused here. The checks and the encoding
  // come before any folder or file is made, so a bad image leaves nothing behind.
  if (!bitmap || bitmap->pixelWidth() <= 0 || bitmap->pixelHeight() <= 0) return fail("the image holds no pixels");
  std::vector<uint8_t> jpeg = bitmap->encodeJPEG(0.9);
  if (jpeg.empty()) return fail("the image could not be encoded as JPEG");
  std::filesystem::path folder = savedPhotosAlbumFolder();
  if (!createFolder(folder)) return fail("the album folder " + folder.string() + " could not be created");

  // The next free number: a new name is claimed with O_EXCL, so two savers
  // (threads or processes) never share a file.
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  int number = 1;
  for (auto& item : picturesIn(folder)) {
    int n = 0;
    // Continues after the highest number in use and leaves gaps unfilled: with IMG_0007.jpg and
    // IMG_0012.png the next is 13. Names of another form, such as holiday.jpg, do not count.
    if (std::sscanf(item.title.c_str(), "IMG_%d", &n) == 1 && n >= number) number = n + 1;
  }
  for (int attempt = 0; attempt < 1000; ++attempt, ++number) {
    char name[32];
    // Four digits is a minimum: 7 gives IMG_0007.jpg and 12345 gives IMG_12345.jpg. The longest
    // int still fits the buffer.
    std::snprintf(name, sizeof name, "IMG_%04d.jpg", number);
    std::filesystem::path path = folder / name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Only a taken name is worth another try, for instance one claimed by another process since
      // the scan; the loop then moves to the next number. Other errors, such as a folder without
      // write permission, end the save.
      if (errno == EEXIST) continue;
      return fail("could not create " + path.string());
    }
    ::close(fd);
    // The claimed (empty) name is then filled in one step, so the album
    // never lists half a picture as a whole one.
    std::string why;
    if (!writeFileAtomically(path, std::string(jpeg.begin(), jpeg.end()),
                             std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, &why)) {
      // Without this the claimed empty file would stay in the album and be listed as a picture
      // that cannot be read.
      removeFile(path);
      return fail("could not write " + path.string() + ": " + why);
    }
    return path;
  }
  return fail("no free name in the album");
}

}  // namespace phone
