/*
 * Turns indented layout text into a tree of nodes, and that tree into live views. Layout::load
 * reads a file and hands it to parse, which keeps a stack of open nodes to find each line's
 * parent; instantiate walks the tree with build, which asks a shared registry for a factory by
 * class name, applies the properties, then attaches the children. Bar items go through makeItem
 * instead, since they are not added as subviews. Errors in the text stop parsing, whereas unknown
 * names met while building are logged and skipped. Classes must be registered before instantiate
 * runs, as parse does not check them.
 */
#include "platform/ui/layout.h"

#include "platform/foundation/bundle.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/web_view.h"

namespace phone {

namespace {

// Filled on first use, so a registration made during static initialization in another source file
// finds it built. registerViewClass goes through here too, hence the built-in entries are in place
// before a custom one is stored and cannot overwrite it afterwards.
std::map<std::string, ViewFactory>& registry() {
  static std::map<std::string, ViewFactory> r;
  static bool filled = false;
  if (!filled) {
    filled = true;
    auto simple = [](auto make) { return ViewFactory([make](const LayoutNode&) { return make(); }); };
    r["View"] = simple([] { return std::make_shared<View>(); });
    r["Control"] = simple([] { return std::make_shared<Control>(); });
    r["Label"] = simple([] { return std::make_shared<Label>(); });
    r["ImageView"] = simple([] { return std::make_shared<ImageView>(); });
    // The kind is a constructor argument, so it is read here and build skips the "type" key later.
    // A missing or unrecognised value gives Custom without a log entry.
    r["Button"] = [](const LayoutNode& n) {
      ButtonType t = ButtonType::Custom;
      auto v = n.property("type").value_or("custom");
      if (v == "roundedRect") t = ButtonType::RoundedRect;
      else if (v == "system") t = ButtonType::System;
      else if (v == "detailDisclosure") t = ButtonType::DetailDisclosure;
      else if (v == "infoLight") t = ButtonType::InfoLight;
      else if (v == "infoDark") t = ButtonType::InfoDark;
      else if (v == "contactAdd") t = ButtonType::ContactAdd;
      return std::make_shared<Button>(t);
    };
    r["TextField"] = simple([] { return std::make_shared<TextField>(); });
    r["TextView"] = simple([] { return std::make_shared<TextView>(); });
    r["SearchBar"] = simple([] { return std::make_shared<SearchBar>(); });
    r["ScrollView"] = simple([] { return std::make_shared<ScrollView>(); });
    r["TableView"] = [](const LayoutNode& n) {
      auto style = n.property("style").value_or("plain") == "grouped" ? TableViewStyle::Grouped : TableViewStyle::Plain;
      return std::make_shared<TableView>(Rect{}, style);
    };
    r["Switch"] = simple([] { return std::make_shared<Switch>(); });
    r["Slider"] = simple([] { return std::make_shared<Slider>(); });
    r["SegmentedControl"] = simple([] { return std::make_shared<SegmentedControl>(); });
    r["PageControl"] = simple([] { return std::make_shared<PageControl>(); });
    r["ActivityIndicatorView"] = [](const LayoutNode& n) {
      auto v = n.property("style").value_or("white");
      auto s = v == "whiteLarge" ? ActivityIndicatorStyle::WhiteLarge
                                 : v == "gray" ? ActivityIndicatorStyle::Gray : ActivityIndicatorStyle::White;
      return std::make_shared<ActivityIndicatorView>(s);
    };
    r["DatePicker"] = simple([] { return std::make_shared<DatePicker>(); });
    r["WebView"] = simple([] { return std::make_shared<WebView>(); });
    r["Toolbar"] = simple([] { return std::make_shared<Toolbar>(); });
    r["NavigationBar"] = simple([] { return std::make_shared<NavigationBar>(); });
    r["TabBar"] = simple([] { return std::make_shared<TabBar>(); });
  }
  return r;
}

// An empty path means no folder was set; Layout::folder() then falls back to the package's.
std::filesystem::path& folderSetting() {
  static std::filesystem::path p;
  return p;
}

// Splits a line into tokens; quoted values keep their spaces.
bool tokenize(const std::string& line, std::vector<std::string>* out, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    std::string tok;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
      // A quote may open in the middle of a token and adds no character itself: title="Log in"
      // becomes the single token title=Log in. Inside quotes a backslash followed by n gives a
      // newline, and before another character it is dropped, so an escaped quote does not end the
      // value.
      if (line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"') {
          if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            tok += line[i] == 'n' ? '\n' : line[i];
          } else {
            tok += line[i];
          }
          ++i;
        }
        if (i >= line.size()) {
          *error = "unterminated quote";
          return false;
        }
        ++i;
      } else {
        tok += line[i++];
      }
    }
    out->push_back(tok);
  }
  return true;
}

// The operation is looked up by name when the event fires. One the owner lacks at this point is
// therefore logged but still wired, and works if the owner answers to it later.
void wireAction(const LayoutOwner& owner, Control* control, ControlEvents events, const std::string& name) {
  if (!owner.actions) {
    uiLog("layout action \"" + name + "\" has no owner");
    return;
  }
  if (!owner.actions->respondsToAction(name))
    uiLog("layout action \"" + name + "\" is not an operation of the owner (yet)");
  // A weak reference keeps the control from prolonging the owner's life; once the owner is gone
  // the event does nothing.
  WeakRef<Responder> ref(owner.actions);
  control->addAction([ref, name](Trackable* sender, const Event* e) {
    if (auto* r = ref.get())
      if (!r->performAction(name, sender, e)) uiLog("operation \"" + name + "\" unknown; ignored");
  }, events);
}

// Asks the owner, by dynamic_cast, which delegate interfaces it implements and sets those that fit
// the view's class. One match is enough to stay quiet: a table whose owner is only a data source
// causes no log line.
void wireDelegate(const LayoutOwner& owner, View* v) {
  Responder* o = owner.actions;
  if (!o) return;
  bool any = false;
  if (auto* t = dynamic_cast<TableView*>(v)) {
    if (auto* ds = dynamic_cast<TableViewDataSource*>(o)) { t->setDataSource(WeakRef<TableViewDataSource>(ds)); any = true; }
    if (auto* d = dynamic_cast<TableViewDelegate*>(o)) { t->setDelegate(WeakRef<TableViewDelegate>(d)); any = true; }
  } else if (auto* tv = dynamic_cast<TextView*>(v)) {
    if (auto* d = dynamic_cast<TextViewDelegate*>(o)) { tv->setDelegate(WeakRef<TextViewDelegate>(d)); any = true; }
  } else if (auto* sv = dynamic_cast<ScrollView*>(v)) {
    if (auto* d = dynamic_cast<ScrollViewDelegate*>(o)) { sv->setDelegate(WeakRef<ScrollViewDelegate>(d)); any = true; }
  }
  if (auto* f = dynamic_cast<TextField*>(v)) {
    if (auto* d = dynamic_cast<TextFieldDelegate*>(o)) { f->setDelegate(WeakRef<TextFieldDelegate>(d)); any = true; }
  } else if (auto* s = dynamic_cast<SearchBar*>(v)) {
    if (auto* d = dynamic_cast<SearchBarDelegate*>(o)) { s->setDelegate(WeakRef<SearchBarDelegate>(d)); any = true; }
  } else if (auto* w = dynamic_cast<WebView*>(v)) {
    if (auto* d = dynamic_cast<WebViewDelegate*>(o)) { w->setDelegate(WeakRef<WebViewDelegate>(d)); any = true; }
  }
  if (!any) uiLog(std::string("layout: the owner is no delegate of a ") + v->className());
}

// Picks the item's form in the order system, image, title. An unknown system name is logged and
// leaves item null, so the later forms still get their turn; with neither image nor title the
// result is an item with an empty title.
std::shared_ptr<BarButtonItem> makeItem(const LayoutNode& n, const LayoutOwner& owner) {
  std::shared_ptr<BarButtonItem> item;
  BarButtonItemStyle style = BarButtonItemStyle::Plain;
  if (auto s = n.property("style")) {
    if (*s == "bordered") style = BarButtonItemStyle::Bordered;
    else if (*s == "done") style = BarButtonItemStyle::Done;
  }
  if (auto s = n.property("system")) {
    BarButtonSystemItem sys;
    if (!parseBarButtonSystemItem(*s, &sys)) uiLog("layout line " + std::to_string(n.line) + ": unknown system item " + *s);
    else item = std::make_shared<BarButtonItem>(sys);
  }
  if (!item) {
    if (auto img = n.property("image")) item = std::make_shared<BarButtonItem>(Image::named(*img), style);
    else item = std::make_shared<BarButtonItem>(n.property("title").value_or(""), style);
  }
  if (auto t = n.property("title"); t && n.property("image")) item->setTitle(*t);
  double d;
  if (auto w = n.property("width"); w && parseNumber(*w, &d)) item->setWidth(d);
  if (auto t = n.property("tag")) {
    int tag;
    if (parseInteger(*t, &tag)) item->setTag(tag);
    else uiLog("layout line " + std::to_string(n.line) + ": BarButtonItem takes no tag=" + *t);
  }
  if (auto a = n.property("action")) {
    if (!owner.actions || !owner.actions->respondsToAction(*a))
      uiLog("layout action \"" + *a + "\" is not an operation of the owner (yet)");
    WeakRef<Responder> ref(owner.actions);
    std::string name = *a;
    item->setAction([ref, name](Trackable* sender, const Event* e) {
      if (auto* r = ref.get())
        if (!r->performAction(name, sender, e)) uiLog("operation \"" + name + "\" unknown; ignored");
    });
  }
  if (auto o = n.property("outlet"); o && owner.itemOutlet) owner.itemOutlet(*o, item);
  return item;
}

// Makes one view and, by recursion, its subtree. An unknown class or a factory that yields null
// returns before the children are looked at, so the whole branch is dropped while its siblings are
// still built; at the root this makes instantiate return null.
std::shared_ptr<View> build(const LayoutNode& n, const LayoutOwner& owner) {
  auto& reg = registry();
  auto it = reg.find(n.className);
  if (it == reg.end()) {
    uiLog("layout line " + std::to_string(n.line) + ": unknown class " + n.className + "; passed over");
    return nullptr;
  }
  auto v = it->second(n);
  if (!v) return nullptr;
  for (auto& [k, val] : n.properties) {
    // These keys are used elsewhere: by the factory, or at the end of this function for the
    // outlet. "style" is skipped for two classes only, whose factories have read it; on another
    // class it goes to setLayoutProperty.
    if (k == "outlet" || k == "type" || (k == "style" && (n.className == "TableView" || n.className == "ActivityIndicatorView"))) continue;
    if (k == "delegate") {
      if (val == "owner") wireDelegate(owner, v.get());
      continue;
    }
    // Matches the prefix at position 0; adding 3 then steps over it, so on.touchUpInside is parsed
    // as touchUpInside.
    if (k.rfind("on.", 0) == 0) {
      ControlEvents e;
      auto* c = dynamic_cast<Control*>(v.get());
      if (!c || !parseControlEvent(k.c_str() + 3, &e)) {
        uiLog("layout line " + std::to_string(n.line) + ": cannot wire " + k);
        continue;
      }
      wireAction(owner, c, e, val);
      continue;
    }
    if (!v->setLayoutProperty(k, val))
      uiLog("layout line " + std::to_string(n.line) + ": " + n.className + " takes no " + k + "=" + val);
  }
  std::vector<std::shared_ptr<BarButtonItem>> items;
  for (auto& child : n.children) {
    if (child.className == "BarButtonItem") {
      items.push_back(makeItem(child, owner));
      continue;
    }
    if (auto cv = build(child, owner)) v->addSubview(cv);
  }
  if (!items.empty()) {
    if (auto* tb = dynamic_cast<Toolbar*>(v.get())) tb->setItems(items);
    else if (auto* nb = dynamic_cast<NavigationBar*>(v.get())) {
      // Left and right items belong to a navigation item, so a bar without one gets an empty one
      // first. Of two children the first goes left and the second right.
      if (nb->items().empty()) nb->pushNavigationItem(std::make_shared<NavigationItem>());
      auto* top = nb->topItem();
      if (items.size() >= 1) top->setLeftBarButtonItem(items[0]);
      if (items.size() >= 2) top->setRightBarButtonItem(items[1]);
    } else {
      uiLog("layout line " + std::to_string(n.line) + ": bar items need a toolbar or navigation bar");
    }
  }
  // Reported last, when the view has its properties and children; outlets of nested views are thus
  // called before that of the view around them.
  if (auto o = n.property("outlet"); o && owner.viewOutlet) owner.viewOutlet(*o, v);
  return v;
}

}  // namespace

std::optional<std::string> LayoutNode::property(const std::string& key) const {
  for (auto& [k, v] : properties)
    if (k == key) return v;
  return std::nullopt;
}

std::optional<Layout> Layout::parse(const std::string& text, std::string* error) {
  std::string err;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  Layout layout;
  bool haveRoot = false;
  // The path of open nodes with their indentation.
  std::vector<std::pair<int, LayoutNode*>> stack;
  while (std::getline(in, line)) {
    ++lineNo;
    // Files are read in binary mode, so the carriage return of a CRLF line end is still there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '#') continue;
    if (line.find('\t') < first) {
      err = "line " + std::to_string(lineNo) + ": indent with spaces";
      break;
    }
    int indent = int(first);
    std::vector<std::string> tokens;
    if (!tokenize(line, &tokens, &err)) {
      err = "line " + std::to_string(lineNo) + ": " + err;
      break;
    }
    if (tokens.empty()) continue;
    bool isClass = tokens[0].find('=') == std::string::npos;
    auto addProps = [&](LayoutNode& node, size_t from) {
      for (size_t i = from; i < tokens.size(); ++i) {
        // Splits at the first '=', so a value may itself contain one: a=b=c gives key a and value
        // b=c.
        auto eq = tokens[i].find('=');
        if (eq == std::string::npos) {
          err = "line " + std::to_string(lineNo) + ": \"" + tokens[i] + "\" is not key=value";
          return false;
        }
        node.properties.emplace_back(tokens[i].substr(0, eq), tokens[i].substr(eq + 1));
      }
      return true;
    };
    // Properties go to the node opened last. With that view at 2 spaces, a line at 4 adds to it,
    // while one at 2 or fewer is an error.
    if (!isClass) {
      // A continuation of the node above.
      if (stack.empty() || indent <= stack.back().first) {
        err = "line " + std::to_string(lineNo) + ": properties without a view above";
        break;
      }
      if (!addProps(*stack.back().second, 0)) break;
      continue;
    }
    LayoutNode node;
    node.className = tokens[0];
    node.line = lineNo;
    if (!addProps(node, 1)) break;
    while (!stack.empty() && stack.back().first >= indent) stack.pop_back();
    // What remains open is less indented than this line, so the last entry is the parent: with
    // views open at 0, 2 and 4, a line at 2 closes the last two and becomes a child of the one at
    // 0. An empty stack means the line is at the root's level or further left, or is the root
    // itself.
    if (stack.empty()) {
      if (haveRoot) {
        err = "line " + std::to_string(lineNo) + ": a second root view";
        break;
      }
      haveRoot = true;
      layout.root_ = std::move(node);
      stack.push_back({indent, &layout.root_});
    } else {
      LayoutNode* parent = stack.back().second;
      // Growing this vector may move the siblings in memory, but their stack entries were popped
      // above, and the ancestors still on the stack lie outside it. The stored pointers stay valid
      // for that reason; holding on to a sibling's would break this.
      parent->children.push_back(std::move(node));
      stack.push_back({indent, &parent->children.back()});
    }
  }
  if (err.empty() && !haveRoot) err = "no view";
  if (!err.empty()) {
    if (error) *error = err;
    return std::nullopt;
  }
  return layout;
}

void Layout::setFolder(const std::filesystem::path& folder) { folderSetting() = folder; }

std::filesystem::path Layout::folder() {
  if (!folderSetting().empty()) return folderSetting();
  // The package's resources folder ($KIV_RESOURCES or the build's).
  return phone::Bundle::main().resourcesFolder() / "layouts";
}

std::optional<Layout> Layout::load(const std::string& name, std::string* error) {
  // The name becomes part of a path, so separators and "..", which could lead out of the layout
  // folder, are refused. "Login" reads Login.layout.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos) {
    if (error) *error = "bad layout name";
    return std::nullopt;
  }
  auto dir = folder();
  if (dir.empty()) {
    if (error) *error = "no layout folder";
    return std::nullopt;
  }
  std::ifstream f(dir / (name + ".layout"), std::ios::binary);
  if (!f) {
    if (error) *error = "no file " + (dir / (name + ".layout")).string();
    return std::nullopt;
  }
  // An empty file gives an empty string, which parse rejects as "no view".
  std::stringstream ss;
  ss << f.rdbuf();
  return parse(ss.str(), error);
}

std::shared_ptr<View> Layout::instantiate(const LayoutOwner& owner) const { return build(root_, owner); }

// Replaces an entry of the same name, built-in or not. The factory must be callable, as build
// invokes it without a test; it may return null to leave the view out.
void registerViewClass(const std::string& name, ViewFactory factory) { registry()[name] = std::move(factory); }
bool isViewClassRegistered(const std::string& name) { return registry().count(name) > 0; }

}  // namespace phone
