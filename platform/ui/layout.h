// Screens from a layout resource: a text format of ours (resources/layouts/
// <Name>.layout), one view per line, nesting by indentation (two spaces):
//
//   # the login form
//   View frame=0,0,320,568 background=#f2f2f2 autoresize=width|height
//     ImageView outlet=loginHeaderView frame=40,80,240,90 image=login_header
//     View outlet=loginBgView frame=20,190,280,170 background=white
//       TextField outlet=loginNameText tag=1 frame=12,20,256,36 placeholder="用户名" delegate=owner
//         on.editingDidEndOnExit=textFieldDoneEditing:
//       Button outlet=loginBtn type=custom frame=20,110,240,40 title="登录" on.touchUpInside=loginAction:
//     Toolbar outlet=toolBar frame=0,524,320,44
//       BarButtonItem outlet=netBtnItem title="网络" style=bordered action=netConfig:
//       BarButtonItem system=flexibleSpace
//
// A line starts with a class name (the views of this layer, or one registered
// with registerViewClass) followed by key=value pairs; values with spaces are
// double-quoted (\" \\ \n escapes). A line that starts with "on." or another
// key continues the view above (it is indented deeper and has no class).
// Keys every view takes: frame, tag, outlet, hidden, alpha, background,
// autoresize (flexibleWidth|... or width|height|left|right|top|bottom),
// interaction, clips, cornerRadius, borderWidth, borderColor, contentMode;
// each class adds its own (text, font, title, image, placeholder ...).
// "on.<event>=<operation>" wires a control event to the named operation of the
// owner; "delegate=owner" makes the owner the delegate when it answers the
// delegate interface of that view. Unknown classes, keys, operations and
// outlets are logged and passed over.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace phone {

class BarButtonItem;

struct LayoutNode {
  std::string className;
  std::vector<std::pair<std::string, std::string>> properties;  // in order
  std::vector<LayoutNode> children;
  int line = 0;
  std::optional<std::string> property(const std::string& key) const;
};

// What instantiating a layout connects to: the owner's named operations and
// its outlets.
struct LayoutOwner {
  Responder* actions = nullptr;  // named operations (may be null)
  std::function<void(const std::string&, std::shared_ptr<View>)> viewOutlet;
  std::function<void(const std::string&, std::shared_ptr<BarButtonItem>)> itemOutlet;
};

class Layout {
 public:
  // Parses the text; on failure `error` says which line and why.
  static std::optional<Layout> parse(const std::string& text, std::string* error = nullptr);
  // Reads <layout folder>/<name>.layout.
  static std::optional<Layout> load(const std::string& name, std::string* error = nullptr);
  // The folder layouts are read from: set here, else the package's layouts folder.
  static void setFolder(const std::filesystem::path& folder);
  static std::filesystem::path folder();

  const LayoutNode& root() const { return root_; }
  // Makes the views (the root first); outlets and actions go to the owner.
  std::shared_ptr<View> instantiate(const LayoutOwner& owner) const;

 private:
  LayoutNode root_;
};

// The registry of view classes a layout may name (closed: only what is
// registered is made). The classes of this layer are registered already.
using ViewFactory = std::function<std::shared_ptr<View>(const LayoutNode& node)>;
void registerViewClass(const std::string& name, ViewFactory factory);
template <class T>
void registerViewClass(const std::string& name) {
  registerViewClass(name, [](const LayoutNode&) { return std::make_shared<T>(); });
}
bool isViewClassRegistered(const std::string& name);

}  // namespace phone
