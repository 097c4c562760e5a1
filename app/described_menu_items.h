// Menu items that a screen reader hears with what they do: on the accessibility bus, Qt's own
// menu items give their caption and no description.
#pragma once

namespace maladies {

// From then on, an item of a popup menu with a status tip gives it as its description. Items
// without one, such as those of a field's context menu, stay Qt's own.
void DescribeMenuItems();

}  // namespace maladies
