// One scroll step of the customer-fault bill list with its bills loaded a
// page of 15 at a time (100 bills: 7 pages; 1,000 bills: 67 pages): the
// table moved by a few points, laid out and drawn through the view tree (the
// presenter's renderer), against drawing what that frame shows (its fills,
// images and texts, gathered from the tree beforehand) straight through the
// drawing context, alternately in the same run. The steps cover the same rows
// whatever the number of bills, so the cost of a step should not depend on it.
// Reported: step_over_direct_ratio, and the step's time in microseconds.
#ifdef KIV_HAVE_PRESENT

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "KivSDK/core/Global.h"
#include "KivSDK/log/LogUtil.h"
#include "client/fault/CusfaultBillListModel.h"
#include "client/fault/CusfaultBillListVC.h"
#include "client/fault/CusfaultScreens.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/graphics.h"
#include "platform/present/renderer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

namespace {

using namespace phone;

// The list with its pages handed in as replies, sending nothing.
class FedList : public kiv::CusfaultBillListVC {
 public:
  void loadDataWithPage(int page) override { setCurrentPage(page); }
  void feed(const std::string& reply) {
    pageEnded();
    pageAnswered(reply);
  }
};

std::string pageReply(int page, int total) {
  std::string s = "<Root><Header><Time>2026-05-01 08:00:00</Time><ServCode>x</ServCode></Header>"
                  "<Body><service><status>200 OK</status><data_info>";
  for (int i = page * 15; i < std::min(total, page * 15 + 15); ++i) {
    std::string task, bill;
    for (const auto& f : kiv::CusfaultBillListModel::fields()) {
      std::string name = f.name;
      std::string value = name == "customerName"   ? "张伟" + std::to_string(i)
                          : name == "faultAddress" ? "江宁区双龙大道 " + std::to_string(i) + " 号 3 栋 1201 室"
                          : name == "taskStatus"   ? "2"
                          : name == "billSn"       ? "GZ2026" + std::to_string(100000 + i)
                                                   : std::to_string(i);
      (kiv::CusfaultBillListModel::isTaskField(f.name) ? task : bill) += "<" + name + ">" + value + "</" + name + ">";
    }
    s += "<saTask>" + task + "<saBill>" + bill + "</saBill></saTask>";
  }
  return s + "<pager><count>" + std::to_string(total) + "</count></pager></data_info></service></Body></Root>";
}

// What one frame shows, in drawing order.
struct Frame {
  struct Op {
    enum Kind { Fill, Image, Text } kind;
    Rect rect;
    Color color;
    std::shared_ptr<phone::Image> image;
    std::string text;
    TextStyle style;
  };
  std::vector<Op> ops;
  Rect clip;

  void gather(View& v, const Rect& screen) {
    if (v.isHidden() || v.alpha() <= 0) return;
    Rect r = v.convertRectTo(v.bounds(), nullptr);
    if (!r.intersects(screen)) return;
    if (v.backgroundColor().a > 0) ops.push_back({Op::Fill, r, v.backgroundColor(), nullptr, "", {}});
    if (auto* image = dynamic_cast<ImageView*>(&v); image && image->image())
      ops.push_back({Op::Image, r, {}, image->image(), "", {}});
    if (auto* label = dynamic_cast<Label*>(&v); label && !label->text().empty()) {
      TextStyle st;
      st.font = label->font();
      st.color = label->textColor();
      st.alignment = label->textAlignment();
      st.lineBreak = label->lineBreakMode();
      st.maxLines = label->numberOfLines();
      ops.push_back({Op::Text, label->convertRectTo(label->textRect(), nullptr), {}, nullptr, label->text(), st});
    }
    for (auto& s : v.subviews()) gather(*s, screen);
  }

  void draw(GraphicsContext& c) const {
    c.saveGState();
    c.clipToRect(clip);
    for (const auto& op : ops) {
      switch (op.kind) {
        case Op::Fill:
          c.setFillColor(op.color);
          c.fillRect(op.rect);
          break;
        case Op::Image: c.drawImage(*op.image, op.rect); break;
        case Op::Text: c.drawText(op.text, op.rect, op.style); break;
      }
    }
    c.restoreGState();
  }
};

struct Scene {
  std::shared_ptr<Window> window;
  std::shared_ptr<FedList> list;
  std::shared_ptr<Bitmap> canvas;
  std::vector<double> offsets;
  std::vector<Frame> frames;

  explicit Scene(int bills) {
    installGraphics();
    kiv::LogUtil::setConsoleEcho(false);
    kiv::registerCusfaultScreens();  // the list's rows are made by name
    window = std::make_shared<Window>();
    list = std::make_shared<FedList>();
    window->setRootViewController(list);
    window->makeKeyAndVisible();
    window->layoutTree();
    for (int page = 0; page * 15 < bills; ++page) list->feed(pageReply(page, bills));
    RunLoop::main().runFor(0.2);
    window->layoutTree();
    canvas = std::make_shared<Bitmap>(640, 1136, 2);
    TableView& table = *list->baseTableView();
    // Down over rows 10 to 60, a few points a step, and back.
    double top = table.rectForRow({0, 10}).minY(), bottom = table.rectForRow({0, 60}).minY();
    for (double y = top; y < bottom; y += 7) offsets.push_back(y);
    for (double y = bottom; y > top; y -= 7) offsets.push_back(y);
    Rect screen = window->bounds();
    for (double y : offsets) {
      table.setContentOffset({0, y});
      window->layoutTree();
      Frame f;
      f.clip = table.convertRectTo(table.bounds(), nullptr);
      f.gather(*window, screen);
      frames.push_back(std::move(f));
    }
  }
  ~Scene() {
    window->setRootViewController(nullptr);
  }
  void step(size_t i, GraphicsContext& c) {
    list->baseTableView()->setContentOffset({0, offsets[i]});
    window->layoutTree();
    RenderOptions o;
    o.statusBar = false;
    renderWindow(*window, c, o);
  }
};

void BM_BillListScrollStepRatio(benchmark::State& state) {
  const int bills = int(state.range(0));
  Scene s(bills);
  if (s.list->loadedCount() != bills) state.SkipWithError("the bills did not load");
  GraphicsContext c(s.canvas->surface(), 2);
  using clock = std::chrono::steady_clock;
  double tree = 0, direct = 0;
  size_t i = 0, ops = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    s.step(i, c);
    auto t1 = clock::now();
    s.frames[i].draw(c);
    auto t2 = clock::now();
    ops += s.frames[i].ops.size();
    tree += std::chrono::duration<double>(t1 - t0).count();
    direct += std::chrono::duration<double>(t2 - t1).count();
    i = (i + 1) % s.offsets.size();
  }
  state.counters["bills"] = bills;
  state.counters["ops_per_frame"] = double(ops) / double(state.iterations());
  state.counters["step_us"] = tree / double(state.iterations()) * 1e6;
  state.counters["direct_us"] = direct / double(state.iterations()) * 1e6;
  state.counters["step_over_direct_ratio"] = direct > 0 ? tree / direct : 0;
}
BENCHMARK(BM_BillListScrollStepRatio)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif  // KIV_HAVE_PRESENT
