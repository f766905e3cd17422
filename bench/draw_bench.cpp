// Drawing one frame of a 320 x 568 screen holding a table of 100,000 rows:
// through the view tree (the presenter's renderer), against drawing the same
// visible rectangles and texts straight on the cairo-backed context, in the
// same run. The ratio of the two is reported as tree_over_direct.
#ifdef KIV_HAVE_PRESENT

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/graphics/graphics.h"
#include "platform/present/renderer.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

namespace {

using namespace phone;

// Makes a row's text only when its cell is asked for, so the 100,000 rows exist as a count and not
// as stored data.
struct Rows : TableViewDataSource {
  int numberOfRows(TableView&, int) override { return 100000; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath p) override {
    // A reused cell still carries the text of its former row, so the text is set on both paths;
    // row 50000 reads "工单 GD-150000 宽带故障".
    auto cell = t.dequeueReusableCell("row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
    cell->textLabel()->setText("工单 GD-" + std::to_string(100000 + p.row) + " 宽带故障");
    return cell;
  }
};

// What one frame shows, gathered from the tree once: the fills and the texts.
struct Plain {
  struct Fill {
    Rect rect;
    Color color;
  };
  struct Text {
    std::string text;
    Rect rect;
    Font font;
    Color color;
  };
  // Painted in vector order, so a later fill covers an earlier one: the screen, the table, then
  // for each cell its background and its separator.
  std::vector<Fill> fills;
  std::vector<Text> texts;
};

// Both ways of drawing share this window and canvas. The plain lists are a snapshot taken in the
// constructor and do not follow the table, so scrolling it or changing its cells later would make
// the two ways draw different frames. The table gets its data source as a raw pointer; rows is
// declared first and therefore destroyed last, after the views that use it.
struct Scene {
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<Window> window;
  std::shared_ptr<TableView> table;
  std::shared_ptr<Bitmap> canvas;
  Plain plain;

  Scene() {
    installGraphics();
    window = std::make_shared<Window>();
    window->setBackgroundColor(Color::white());
    window->makeKeyAndVisible();
    table = std::make_shared<TableView>(Rect{0, 20, 320, 548});
    table->setDataSource(rows.get());
    window->addSubview(table);
    window->layoutTree();
    // At 44 points a row this offset, 2,200,000 points, brings row 50000 to the top of the table.
    // The layout after it is what makes visibleCells() below answer for the new position.
    table->setContentOffset({0, 44.0 * 50000});
    window->layoutTree();
    // The 320 x 568 screen at scale 2, the same scale the benchmarks give their GraphicsContext.
    canvas = std::make_shared<Bitmap>(640, 1136, 2);

    plain.fills.push_back({{0, 0, 320, 568}, Color::black()});
    plain.fills.push_back({{0, 0, 320, 568}, Color::white()});
    plain.fills.push_back({table->convertRectTo(table->bounds(), nullptr), table->backgroundColor()});
    for (TableViewCell* cell : table->visibleCells()) {
      // Cut to the table's rectangle because drawDirect sets no clip: a half-scrolled row would
      // otherwise paint over the 20 points above the table.
      Rect r = cell->convertRectTo(cell->bounds(), nullptr).intersection(table->convertRectTo(table->bounds(), nullptr));
      if (r.isEmpty()) continue;
      plain.fills.push_back({r, cell->backgroundColor()});
      Label* l = cell->textLabel();
      Rect tr = l->convertRectTo(l->textRect(), nullptr);
      plain.texts.push_back({l->text(), tr, l->font(), l->textColor()});
      // The separator is half a point high, one pixel at scale 2, and starts 15 points in: a
      // 320-wide cell spanning y 20 to 64 gets {15, 63.5, 305, 0.5}. It is added after the cell's
      // background, which would otherwise hide it.
      Rect cr = cell->convertRectTo(cell->bounds(), nullptr);
      plain.fills.push_back({{cr.minX() + 15, cr.maxY() - 0.5, cr.width() - 15, 0.5}, table->separatorColor()});
    }
  }

  void drawTree(GraphicsContext& c) {
    RenderOptions o;
    // The plain lists hold no status bar, so the tree must not draw one either.
    o.statusBar = false;
    renderWindow(*window, c, o);
  }

  // Replays the snapshot: first the fills, then the texts, so that no background can cover a text.
  // One TextStyle serves them all, with just font and colour changed between texts.
  void drawDirect(GraphicsContext& c) {
    for (auto& f : plain.fills) {
      c.setFillColor(f.color);
      c.fillRect(f.rect);
    }
    TextStyle st;
    st.lineBreak = LineBreakMode::TruncateTail;
    st.maxLines = 1;
    for (auto& t : plain.texts) {
      st.font = t.font;
      st.color = t.color;
      c.drawText(t.text, t.rect, st);
    }
  }
};

// Built on the first call and then shared. The benchmarks call it ahead of their loops, which
// keeps the building of the views out of the measured time.
Scene& scene() {
  static Scene s;
  return s;
}

void BM_DrawTableFrameThroughTree(benchmark::State& state) {
  Scene& s = scene();
  GraphicsContext c(s.canvas->surface(), 2);
  for (auto _ : state) s.drawTree(c);
  state.counters["views"] = double(lastRenderedViewCount());
}
BENCHMARK(BM_DrawTableFrameThroughTree)->Unit(benchmark::kMicrosecond);

void BM_DrawTableFrameDirect(benchmark::State& state) {
  Scene& s = scene();
  GraphicsContext c(s.canvas->surface(), 2);
  for (auto _ : state) s.drawDirect(c);
  state.counters["texts"] = double(s.plain.texts.size());
}
BENCHMARK(BM_DrawTableFrameDirect)->Unit(benchmark::kMicrosecond);

// Both, alternately in each iteration, so that the ratio compares like with like.
void BM_DrawTableFrameRatio(benchmark::State& state) {
  Scene& s = scene();
  GraphicsContext c(s.canvas->surface(), 2);
  using clock = std::chrono::steady_clock;
  double tree = 0, direct = 0;
  // The time the library itself reports for this benchmark covers both drawings together; only the
  // counter tells them apart.
  for (auto _ : state) {
    auto t0 = clock::now();
    s.drawTree(c);
    auto t1 = clock::now();
    s.drawDirect(c);
    auto t2 = clock::now();
    tree += std::chrono::duration<double>(t1 - t0).count();
    direct += std::chrono::duration<double>(t2 - t1).count();
  }
  // A ratio of sums, so the number of iterations cancels out: 3 ms against 2 ms in total gives
  // 1.5.
  state.counters["tree_over_direct"] = direct > 0 ? tree / direct : 0;
}
BENCHMARK(BM_DrawTableFrameRatio)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif  // KIV_HAVE_PRESENT
