/*
 * Builds an alert with a list of reasons and a remark field, and tells whether a remark is blank.
 * The constructor creates the controls and remembers their frames relative to the alert's box;
 * each layout pass moves them to where the box then lies. initAry fills the list and decides
 * whether the confirm button is on, a state that layoutSubviews applies again.
 */
#include "client/workorder/FeedbackView.h"

#include "platform/ui/label.h"

namespace kiv {

namespace {
// The code points of Unicode's White_Space property.
bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
}  // namespace

// Decodes one UTF-8 character at a time and stops at the first that is not white space; empty text
// is blank. The full-width space, bytes E3 80 80, gives 3 from its lead byte and 0x3000 after two
// shifts by six bits.
bool isBlankRemark(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the length of the sequence; 0 marks a byte that cannot
    // start one, such as a stray continuation byte.
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n; ++k) {
      auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) return false;
      c = (c << 6) | (cont & 0x3F);
    }
    if (!isWhiteSpace(c)) return false;
    i += n;
  }
  return true;
}

FeedbackView::FeedbackView(const std::string& title, const std::string& message,
                           std::optional<phone::AlertItem> cancelItem, std::vector<phone::AlertItem> otherItems)
    : phone::HandlerAlert(title, message, std::move(cancelItem), std::move(otherItems)) {
  buildControls();
}

void FeedbackView::buildControls() {
  combo_ = std::make_shared<phone::DropDownList>(phone::Rect{22, 45, 240, 45});
  auto caption = std::make_shared<phone::Label>(phone::Rect{22, 100, 80, 10});
  caption->setText("请填写备注");
  caption->setFont(phone::Font::system(10));
  caption->setTextAlignment(phone::TextAlignment::Left);
  caption->setBackgroundColor(phone::Color::clear());
  remarkField_ = std::make_shared<phone::TextField>(phone::Rect{22, 110, 240, 100});
  remarkField_->setBackgroundColor(phone::Color::white());
  remarkField_->setTextAlignment(phone::TextAlignment::Left);
  addContentView(combo_);
  addContentView(caption);
  addContentView(remarkField_);
  // The remark field must stay last: layoutSubviews takes placed_.back() to find where the buttons
  // go.
  placed_ = {{combo_, combo_->frame()}, {caption, caption->frame()}, {remarkField_, remarkField_->frame()}};
}

void FeedbackView::initAry(const std::vector<std::string>& reasons) {
  combo_->setEntries(reasons);
  if (!reasons.empty()) combo_->selectIndex(0);
  // Nothing to choose: the confirm button stays off.
  int confirm = firstOtherButtonIndex();
  if (auto* button = confirm >= 0 ? buttonAtIndex(confirm) : nullptr) button->setEnabled(!reasons.empty());
  // Kept in a field as well as set on the button, so that the layout pass can restore it.
  confirmEnabled_ = !reasons.empty();
}

void FeedbackView::layoutSubviews() {
  // The controls' frames are in the box's coordinates: back to those before
  // the alert measures its box, then moved with the box.
  for (auto& [view, frame] : placed_) view->setFrame(frame);
  phone::HandlerAlert::layoutSubviews();
  phone::Rect box = boxRect();
  // The offset is added to the remembered frame, not the current one, so repeated passes do not
  // add up. With the box at (40, 100) the list at (22, 45) lands on (62, 145) each time.
  for (auto& [view, frame] : placed_) view->setFrame(frame.offsetBy(box.x(), box.y()));
  // The buttons sit 7 points below the remark field.
  double top = box.y() + placed_.back().second.maxY() + 7;
  for (int i = 0; i < numberOfButtons(); ++i) {
    if (auto* button = buttonAtIndex(i)) {
      phone::Rect f = button->frame();
      // Only the height on screen changes; the alert's own layout keeps its say over x and size.
      // The field ends at 110 + 100 = 210, so the buttons start 217 below the top of the box.
      f.origin.y = top;
      button->setFrame(f);
    }
  }
  int confirm = firstOtherButtonIndex();
  if (auto* button = confirm >= 0 ? buttonAtIndex(confirm) : nullptr) button->setEnabled(confirmEnabled_);
}

}  // namespace kiv
