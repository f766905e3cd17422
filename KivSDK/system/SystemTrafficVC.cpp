/*
 * Shows the stored daily traffic as a small table with one row for sent and one for received
 * bytes. viewDidLoad reads the records once through TrafficBO, reduces them with totals and keeps
 * the formatted texts in rows_, which the row count and cellForRow then read. Traffic saved later
 * does not appear until the view loads again.
 */
#include "KivSDK/system/SystemTrafficVC.h"

#include "KivSDK/Utility/FormatUtil.h"
#include "KivSDK/core/Global.h"
#include "platform/foundation/date.h"
#include "platform/ui/label.h"

namespace kiv {

// Today's record counts in both figures. With today "2024-05-02", sent records of 1000 bytes on
// 2024-05-01 and 2048 on 2024-05-02 give sentMonth 3048 and sentToday 2048.
TrafficTotals SystemTrafficVC::totals(const std::vector<std::shared_ptr<TrafficModel>>& rows,
                                      const std::string& today) {
  TrafficTotals t;
  const std::string month = today.substr(0, 7);
  for (const auto& row : rows) {
    const std::string date = row->recordDate.value_or("");
    const std::string type = row->type.value_or("");
    int64_t* monthTotal = nullptr;
    int64_t* dayTotal = nullptr;
    if (type == "0") monthTotal = &t.sentMonth, dayTotal = &t.sentToday;
    else if (type == "1") monthTotal = &t.receivedMonth, dayTotal = &t.receivedToday;
    else continue;
    if (date.substr(0, 7) == month) *monthTotal += row->count;
    // Assigned rather than added, which relies on there being one record per day and direction.
    if (date == today) *dayTotal = row->count;
  }
  return t;
}

// Integer division drops the remainder: 2047 bytes give "1K" and 1023 give "0K".
std::string SystemTrafficVC::kilobytes(int64_t bytes, const char* unit) { return std::to_string(bytes / 1024) + unit; }

void SystemTrafficVC::viewDidLoad() {
  TableBaseVC::viewDidLoad();
  rows_.clear();
  // If the records cannot be read, rows_ stays empty and the table has no rows; an empty result
  // still gives two rows of zeros.
  if (auto all = TrafficBO().getAllData()) {
    const std::string today = FormatUtil::dateToString(phone::now()).substr(0, 10);
    TrafficTotals t = totals(*all, today);
    rows_.push_back({Global::lang("topRow"), kilobytes(t.sentToday), kilobytes(t.sentMonth)});
    rows_.push_back({Global::lang("downRow"), kilobytes(t.receivedToday), kilobytes(t.receivedMonth, "k")});
  }
  baseTableView_->reloadData();
}

namespace {
std::shared_ptr<phone::Label> cellLabel(const phone::Rect& frame, const std::string& text, const phone::Font& font) {
  auto l = std::make_shared<phone::Label>(frame);
  l->setBackgroundColor(phone::Color::clear());
  l->setFont(font);
  l->setText(text);
  return l;
}
}  // namespace

std::shared_ptr<phone::TableViewCell> SystemTrafficVC::cellForRow(phone::TableView&, phone::IndexPath indexPath) {
  auto cell = std::make_shared<phone::TableViewCell>(phone::TableViewCellStyle::Default, "");
  cell->setSelectionStyle(phone::TableViewCellSelectionStyle::None);
  if (indexPath.row < 0 || indexPath.row >= int(rows_.size())) return cell;
  const Row& row = rows_[size_t(indexPath.row)];
  auto font = phone::Font::system(Global::fontSize());
  // The x offsets 30, 120 and 250 are repeated in viewForHeader; a column must be moved in both
  // places.
  cell->contentView()->addSubview(cellLabel({30, 10, 50, 20}, row.caption, font));
  cell->contentView()->addSubview(cellLabel({120, 10, 100, 20}, row.today, font));
  cell->contentView()->addSubview(cellLabel({250, 10, 100, 20}, row.month, font));
  return cell;
}

std::shared_ptr<phone::View> SystemTrafficVC::viewForHeader(phone::TableView&, int) {
  auto header = std::make_shared<phone::View>(phone::Rect{0, 0, 460, 30});
  header->setBackgroundColor(phone::Color::rgb255(198, 222, 235));
  header->setOpaque(true);
  auto font = phone::Font::named("Helvetica", Global::fontSize());
  header->addSubview(cellLabel({30, 5, 50, 20}, Global::lang("type"), font));
  header->addSubview(cellLabel({120, 5, 100, 20}, Global::lang("currentDay"), font));
  header->addSubview(cellLabel({250, 5, 100, 20}, Global::lang("currentMonth"), font));
  return header;
}

}  // namespace kiv
