#pragma once

namespace velmora {

// The role of a text.
enum class UITextRole { label, body, title, headline, display };

// The region of the window a text stands in.
enum class UIRegion {
  content = 0,
  tab = 1,
  toolbar = 2,
  titleBar = 3,
  treeView = 4,
  resultView = 5,
  dialog = 6,
  sidebar = 7,
  search = 8,
  contextMenu = 9,
  snackbar = 10,
};

}  // namespace velmora
