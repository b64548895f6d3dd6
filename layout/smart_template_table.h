// The drawn ring skeletons of the smart layout graph as molfile texts
// (generated into smart_template_table.cpp by smart_template_table.py from
// the files in layout/smart_templates/).
#pragma once

namespace tarvic
{

// V2000 molfile texts in the order the pattern finder tries them.
extern const char* const layout_templates[];
extern const int LAYOUT_TEMPLATE_COUNT;

} // namespace tarvic
