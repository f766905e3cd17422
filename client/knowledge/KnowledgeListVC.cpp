/*
 * Shows the boards, then a chosen board's articles, and opens an article's page from there. The
 * base class builds background and spinner and sends the query; the reply reaches the subclass's
 * oncomplete(), which passes it through replyArrived(), parses it, appends the records to
 * tableArray_ and reloads the table. The row methods read those records back through boardAt() and
 * knowledgeAt(), whose null result they must check. The base viewDidLoad() has to run before
 * sendQuery(), which uses the spinner made there.
 */
#include "client/knowledge/KnowledgeListVC.h"

#include <algorithm>
#include <cmath>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/skin/SkinEngine.h"
#include "client/knowledge/KnowledgePageVC.h"
#include "client/knowledge/KnowledgeParsers.h"
#include "platform/ui/facilities/image_loader.h"

namespace kiv {

namespace {
constexpr const char* kPlaceholder = "knowledge_base_placeholder.png";
constexpr double kBoardRowHeight = 56;
constexpr double kBoardIcon = 40;

// A board's row: its picture, whatever its size, fitted into the same square
// at the left.
class BoardCell : public phone::TableViewCell {
 public:
  BoardCell() : phone::TableViewCell(phone::TableViewCellStyle::Subtitle, "Cell") {
    imageView()->setContentMode(phone::ContentMode::ScaleAspectFit);
  }
  void layoutSubviews() override {
    // The base layout runs first because the labels keep the y and height it gives them; only
    // their x and width are replaced below.
    phone::TableViewCell::layoutSubviews();
    double h = bounds().height();
    // In a row 56 high the icon's top is floor((56 - 40) / 2) = 8. The floor keeps it on a whole
    // coordinate for odd differences: a height of 57 also gives 8, not 8.5.
    imageView()->setFrame({15, std::floor((h - kBoardIcon) / 2), kBoardIcon, kBoardIcon});
    double x = 15 + kBoardIcon + 15;
    // Text starts at 15 + 40 + 15 = 70 and stops 15 short of the right edge, so a content width of
    // 320 leaves 235. The max keeps a very narrow row from producing a negative width.
    double room = std::max(0.0, contentView()->bounds().width() - x - 15);
    for (phone::Label* l : {textLabel(), detailTextLabel()}) {
      phone::Rect f = l->frame();
      l->setFrame({x, f.y(), room, f.height()});
    }
  }
};
}  // namespace

// ----- what both lists share -----

void KnowledgeListBaseVC::viewDidLoad() {
  TableBaseVC::viewDidLoad();
  phone::View* v = view();
  skinBackground_ = std::make_shared<phone::ImageView>(v->bounds());
  skinBackground_->setAutoresizingMask(phone::Autoresizing::FlexibleSize);
  skinBackground_->setImage(SkinEngine::sharedSkinEngine()->getBackgroundImage());
  // Index 0 puts the picture below the other subviews, so the table has to be clear and not
  // opaque, as set next, for the picture to show.
  v->insertSubview(skinBackground_, 0);
  baseTableView_->setBackgroundColor(phone::Color::clear());
  baseTableView_->setBackgroundView(nullptr);
  baseTableView_->setOpaque(false);
  spinner_ = std::make_shared<phone::ActivityIndicatorView>(phone::ActivityIndicatorStyle::WhiteLarge);
  v->addSubview(spinner_);
}

void KnowledgeListBaseVC::sendQuery(const std::string& code, Value::Map data) {
  phone::Rect t = baseTableView_->frame();
  spinner_->setCenter({t.midX(), t.midY()});
  spinner_->startAnimating();
  // The reply may come after the screen is gone, so the callback holds a weak reference and does
  // nothing once that is empty.
  phone::WeakRef<KnowledgeListBaseVC> me(this);
  query_ = KnowledgeQuery::send(code, std::move(data), this, [me](const SoapResult& r) {
    if (auto* s = me.get()) s->oncomplete(r);
  });
}

bool KnowledgeListBaseVC::replyArrived(const SoapResult& result, const std::string& code) {
  // The spinner stops before the reply is judged, so that it ends on success and failure alike.
  spinner_->stopAnimating();
  if (knowledgeReplyArrived(result, code)) return true;
  showFailure();
  return false;
}

void KnowledgeListBaseVC::showFailure() {
  UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), Global::lang("loadFailed"));
}

// ----- the boards -----

BoardsVC::BoardsVC() = default;

void BoardsVC::viewDidLoad() {
  KnowledgeListBaseVC::viewDidLoad();
  baseTableView_->setRowHeight(kBoardRowHeight);
  sendQuery(kCode, Value::Map{{"kind", Value("K")}});
}

void BoardsVC::oncomplete(const SoapResult& result) {
  if (!replyArrived(result, kCode)) return;
  // Dereferencing replyText() relies on replyArrived() having returned true just above; keep that
  // order.
  auto parser = ResponseParser::parse<BoardsParser>(*replyText(result));
  // boards() stays unset when the reply has no service body, which counts as a failure. A body
  // without boards gives an empty list instead, and the table is then empty with no message.
  if (!parser || !parser->boards()) {
    showFailure();
    return;
  }
  for (const auto& b : *parser->boards()) tableArray_.push_back(b);
  baseTableView_->reloadData();
}

// Gives null for a row past the end or an entry of another type. A negative row turned into size_t
// becomes huge and so fails the same range check.
std::shared_ptr<Board> BoardsVC::boardAt(size_t row) const {
  if (row >= tableArray_.size()) return nullptr;
  // The pointer form of any_cast returns null on a mismatch instead of throwing. It needs the
  // exact stored type, so oncomplete() must go on storing shared_ptr<Board>.
  auto* b = std::any_cast<std::shared_ptr<Board>>(&tableArray_[row]);
  return b ? *b : nullptr;
}

std::shared_ptr<phone::TableViewCell> BoardsVC::cellForRow(phone::TableView& table, phone::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell("Cell");
  if (!cell) cell = std::make_shared<BoardCell>();
  auto board = boardAt(size_t(indexPath.row));
  cell->textLabel()->setText(board ? board->name : "");
  cell->textLabel()->setBackgroundColor(phone::Color::clear());
  cell->contentView()->setBackgroundColor(phone::Color::clear());
  cell->setBackgroundColor(phone::Color::clear());
  auto placeholder = phone::Image::named(kPlaceholder);
  auto& loader = phone::AsyncImageLoader::shared();
  std::optional<std::string> url = board ? knowledgeurl::pictureURL(board->imageSrc) : std::nullopt;
  if (url) {
    // Held weakly so that a picture still loading does not keep its cell alive.
    std::weak_ptr<phone::TableViewCell> weakCell = cell;
    // The picture can arrive after the row was laid out, so its arrival asks for another layout
    // pass.
    loader.setImage(*cell->imageView(), *url, placeholder, [weakCell](std::shared_ptr<phone::Image>) {
      if (auto c = weakCell.lock()) c->setNeedsLayout();
    });
  } else {
    // No picture, or an address that is not http or https: the placeholder.
    loader.cancel(*cell->imageView());
    // The cancel comes first because a reused cell may still be waiting for another row's picture,
    // which would otherwise replace the placeholder.
    cell->imageView()->setImage(placeholder);
  }
  cell->setNeedsLayout();
  return cell;
}

void BoardsVC::didSelectRow(phone::TableView& table, phone::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  auto board = boardAt(size_t(indexPath.row));
  if (!board) return;
  auto list = KnowledgesVC::initWithBoard(board);
  list->pushViewControllerFromSuperVC(*this, true);
}

// ----- the articles of a board -----

void KnowledgesVC::initData(const ScreenInput& input) {
  // Input without a Board record leaves the board given to the constructor in place.
  if (auto b = input.record<Board>()) board_ = b;
}

void KnowledgesVC::viewDidLoad() {
  KnowledgeListBaseVC::viewDidLoad();
  if (board_) setTitle(board_->name);
  Value::Map data;
  // Without a board the query still goes out, only with no labelId, and the title is left alone.
  if (board_) data["labelId"] = Value(board_->boardid);
  sendQuery(kCode, std::move(data));
}

void KnowledgesVC::oncomplete(const SoapResult& result) {
  if (!replyArrived(result, kCode)) return;
  auto parser = ResponseParser::parse<KnowledgesParser>(*replyText(result));
  if (!parser || !parser->knowledges()) {
    showFailure();
    return;
  }
  for (const auto& k : *parser->knowledges()) tableArray_.push_back(k);
  baseTableView_->reloadData();
}

std::shared_ptr<Knowledge> KnowledgesVC::knowledgeAt(size_t row) const {
  if (row >= tableArray_.size()) return nullptr;
  auto* k = std::any_cast<std::shared_ptr<Knowledge>>(&tableArray_[row]);
  return k ? *k : nullptr;
}

std::shared_ptr<phone::TableViewCell> KnowledgesVC::cellForRow(phone::TableView& table, phone::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell("Cell");
  if (!cell) cell = std::make_shared<phone::TableViewCell>(phone::TableViewCellStyle::Default, "Cell");
  auto k = knowledgeAt(size_t(indexPath.row));
  // The text is set even when there is no record, since a reused cell still carries the title of
  // its earlier row.
  cell->textLabel()->setText(k ? k->title : "");
  cell->textLabel()->setBackgroundColor(phone::Color::clear());
  cell->setBackgroundColor(phone::Color::clear());
  return cell;
}

void KnowledgesVC::didSelectRow(phone::TableView& table, phone::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  auto k = knowledgeAt(size_t(indexPath.row));
  if (!k) return;
  auto page = KnowledgeVC::initWithKnowledge(k);
  page->pushViewControllerFromSuperVC(*this, true);
}

}  // namespace kiv
