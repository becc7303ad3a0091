#pragma once
// What a flow sees of a screen: the widgets that are drawn, found by name, path or
// the text they show, as a user would point at them.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/widgets.h"

namespace zenvor::flow {

// The text a widget shows: a label's, button's or toggle's text, an input's text or
// else its placeholder; empty for other kinds.
std::string ShownText(const Widget& widget);

// Whether `target` names the widget: its name, or its shown text (blanks at both ends
// aside). A target starting with "~" matches text containing the rest.
bool Names(const Widget& widget, std::string_view target);

// The first drawn widget under `root` that the target names: a name or path first,
// then text, depth first. nullptr when none is drawn.
Widget* FindShown(Group& root, std::string_view target);

// Every distinct non-empty text drawn under `root`, in tree order: what the screen
// showed, for a failure message.
std::vector<std::string> ShownTexts(Group& root);

// Scrolls every scroll view holding `widget` so that its centre lies inside them.
void ScrollIntoView(Widget& widget);

}  // namespace zenvor::flow
