/*
 * Writes an SVG document to a sink in two halves, with the path drawn by the caller between them.
 * Neither half keeps anything for the other, so both need the same layout and summary for the
 * marks to fit the grids. SVG paints in document order, so the order of the calls decides what
 * covers what.
 */
#include "plot/svg_page.h"

#include <string>

#include "plot/svg_elements.h"
#include "plot/svg_grid.h"
#include "plot/svg_title_block.h"

namespace {

void writeStyles(TextSink& out, const PathSummary& summary) {
  // `path.a` must stay after `path.off`: both selectors weigh the same, so the later `stroke:none`
  // wins for an arrowhead of class "a off". Arrowheads ignore the pointer, leaving hover and
  // titles to the path beneath.
  std::string css =
      "<style>\n"
      "text{font-family:'DejaVu Sans',Arial,sans-serif;font-size:12px;fill:#222}\n"
      ".title{font-size:14px;font-weight:bold}.name{font-size:15px;font-weight:bold}\n"
      ".mid{text-anchor:middle}.end{text-anchor:end}.tick{fill:#555;font-size:11px}.warn{fill:#b00020}\n"
      ".frame{fill:none;stroke:#777;stroke-width:1}\n"
      ".minor,.major,.origin{fill:none;stroke-width:0.6}.minor{stroke:#eee}.major{stroke:#ccc}"
      ".origin{stroke:#888;stroke-width:0.8}\n"
      "path.off,path.z0,path.z1,path.z2,path.z3,path.z4,path.z5,path.z6,path.z7"
      "{fill:none;stroke-width:1.3;stroke-linejoin:round;stroke-linecap:round}\n"
      "path.off{stroke:#e000e0;stroke-dasharray:4 3}path[class^=z]:hover,path.off:hover{stroke-width:3}\n"
      "path.a{stroke:none;pointer-events:none}path.a.off{fill:#e000e0}\n";
  // A level's colour strokes its path and fills its arrowheads.
  for (std::size_t level = 0; level < zLevelCount(summary); ++level) {
    // This lone class weighs less than `path.a`, so arrowheads keep `stroke:none` and take only
    // the fill below. A class outside the z0 to z7 listed above would miss `fill:none`, and its
    // path would be filled.
    css.append(".");
    css.append(levelClass(level));
    css.append("{stroke:");
    css.append(levelColour(summary, level));
    css.append("}path.a.");
    css.append(levelClass(level));
    css.append("{fill:");
    css.append(levelColour(summary, level));
    css.append("}");
  }
  css.append(
      "\n.start{fill:#2ca02c;stroke:#145214;stroke-width:1.2}"
      ".finish{fill:none;stroke:#222;stroke-width:1.6}\n"
      "</style>\n");
  writeSink(out, css);
}

}  // namespace

void writePageStart(TextSink& out, const PlotLayout& layout, const PathSummary& summary,
                    std::string_view fileName) {
  std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  appendAttribute(head, "width", layout.width);
  appendAttribute(head, "height", layout.height);
  // The view box repeats width and height, so one user unit is one pixel and coordinates need no
  // scaling.
  head.append(" viewBox=\"0 0 ");
  appendPixels(head, layout.width);
  head.push_back(' ');
  appendPixels(head, layout.height);
  head.append("\">\n");
  // The document's own title first: a browser that finds it there does not
  // look through the titles of the moves (which made large pictures open in
  // time growing with the square of their size).
  head.append("<title>");
  appendXmlText(head, fileName);
  head.append(" — up2cl</title>\n");
  writeSink(out, head);
  writeStyles(out, summary);
  // Comes before the grids, since it would cover anything written earlier.
  std::string background = "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  writeSink(out, background);
  writePlanGrid(out, layout);
  writeSideGrid(out, layout);
}

void writePageEnd(TextSink& out, PlotDrawing& drawing, const PlotLayout& layout, const PathSummary& summary,
                  std::string_view fileName) {
  // Must come first: path pieces may still be pending, and the marks are to lie on top of them.
  finishDrawing(drawing, out);
  writeMarks(out, layout, summary);
  writeTitleBlock(out, layout, summary, fileName);
  writeSink(out, "</svg>\n");
}
