// The web view's page engine in the graphics layer: HTML and CSS laid out by
// litehtml and drawn with cairo and pango through the drawing context, with
// the fonts of the stand-in (fonts.h). installGraphics() puts it under the web
// view (setWebPageFactory).
//
// One CSS pixel is one point. No script runs; stylesheets of <link> elements
// are not fetched (the page's own <style> elements and style attributes
// apply). Pictures (img elements, backgrounds, list images) are named to the
// web view through imageURLs() and drawn once it hands them over.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/web_view.h"

namespace phone {

// Whether the page engine was built in (litehtml found at build time).
bool htmlPagesAvailable();

// The page of an HTML text; nothing when the engine is not built in or the
// text cannot be parsed.
std::shared_ptr<WebPage> makeHtmlPage(const std::string& html, const std::string& baseURL);

// A reference (absolute, or relative to `base`) as an absolute address;
// the reference as it is when there is no base.
std::string resolveWebURL(const std::string& base, const std::string& reference);

}  // namespace phone
