#include "plot/svg_title_block.h"

#include <algorithm>
#include <string>

#include "plot/plot_messages.h"
#include "plot/svg_drawing.h"
#include "plot/svg_elements.h"

namespace {

// The legend, in pixels from the title block's left edge and a line's baseline.
constexpr double sampleLength = 28.0;  // a sample of a line style
constexpr double sampleRaise = 4.0;    // the sample (and a mark) above the baseline: mid-height of the text
constexpr double legendTextIndent = 36.0;  // a label, after its sample
// Gaps in lines of text.
constexpr double legendGapLines = 2.0;  // from the last line of the block to the legend
constexpr double marksGapLines = 1.4;   // from the last line style to the marks

std::string rangeText(std::string_view axis, double low, double high) {
  std::string text(axis);
  text.append(": ");
  appendNumber(text, low, 2);
  text.append(" … ");
  appendNumber(text, high, 2);
  text.append(plotMessages::millimetres);
  return text;
}

std::string feedsText(const PathSummary& summary) {
  std::string text(plotMessages::feedsLabel);
  if (summary.feedCount == 0) text.append(plotMessages::noFeeds);
  for (std::size_t i = 0; i < summary.feedCount; ++i) {
    if (i > 0) text.append(", ");
    appendNumber(text, summary.feeds[i], 1);
  }
  if (summary.moreFeeds) text.append(", …");
  return text;
}

// Widths of a character for the estimate of a line's length, a little above
// the widest usual glyphs of the page's font (upper-case Cyrillic letters),
// so that the estimate errs towards room to spare.
constexpr double nameCharacterWidth = 12.0;  // the file name: 15 px bold
constexpr double textCharacterWidth = 7.5;   // the other lines: 12 px
constexpr double rightMargin = 16.0;
constexpr double bottomRoom = 16.0;  // below the last line's baseline: its descent and a margin

std::size_t characterCount(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string countText(std::string_view label, long long count) {
  std::string text(label);
  text.append(std::to_string(count));
  return text;
}

/// A short sample of a line style, then its label.
void writeLegendEntry(TextSink& out, double x, double y, std::string_view cssClass, std::string_view label) {
  std::string d = "M";
  appendPixels(d, x);
  d.push_back(' ');
  appendPixels(d, y - sampleRaise);
  d.push_back('h');
  appendPixels(d, sampleLength);
  writePathElement(out, cssClass, d);
  writeText(out, x + legendTextIndent, y, cssClass == offCircleClass ? "warn" : "", label);
}

std::string levelText(const PathSummary& summary, std::size_t level) {
  ZRange range = zLevelRange(summary, level);
  std::string text = "Z ";
  appendNumber(text, range.high, 2);
  if (summary.banded) {
    text.append(" … ");
    appendNumber(text, range.low, 2);
  }
  return text;
}

/// The marks' legend: the start disc on the line at `y`, the end square on
/// the next, whose baseline it returns.
double writeMarksLegend(TextSink& out, double x, double y) {
  std::string marks = "<circle class=\"start\"";
  appendAttribute(marks, "cx", x + sampleLength / 2.0);
  appendAttribute(marks, "cy", y - sampleRaise);
  appendAttribute(marks, "r", markRadius);
  marks.append("/>\n<rect class=\"finish\"");
  appendAttribute(marks, "x", x + (sampleLength / 2.0 - markRadius));
  appendAttribute(marks, "y", y + lineHeight - (sampleRaise + markRadius));
  appendAttribute(marks, "width", 2.0 * markRadius);
  appendAttribute(marks, "height", 2.0 * markRadius);
  marks.append("/>\n");
  writeSink(out, marks);
  writeText(out, x + legendTextIndent, y, "", plotMessages::startMark);
  writeText(out, x + legendTextIndent, y + lineHeight, "", plotMessages::endMark);
  return y + lineHeight;
}

/// The legend from the baseline `y` on; returns the baseline of its last line.
double writeLegend(TextSink& out, double x, double y, const PathSummary& summary) {
  writeText(out, x, y, "title", plotMessages::levelsLabel);
  for (std::size_t level = 0; level < zLevelCount(summary); ++level) {
    y += lineHeight;
    writeLegendEntry(out, x, y, levelClass(level), levelText(summary, level));
  }
  if (summary.offCircleArcs > 0) {
    y += lineHeight;
    writeLegendEntry(out, x, y, offCircleClass,
                     countText(plotMessages::offCircleMark, summary.offCircleArcs));
  }
  if (summary.guessedArcs > 0) {
    y += lineHeight;
    writeLegendEntry(out, x, y, offCircleClass, countText(plotMessages::guessedArcMark, summary.guessedArcs));
  }
  return writeMarksLegend(out, x, y + lineHeight * marksGapLines);
}

}  // namespace

void fitTitleBlock(PlotLayout& layout, const PathSummary& summary, std::string_view fileName) {
  std::size_t nameLength = characterCount(plotMessages::fileLabel) + characterCount(fileName);
  double widest = std::max(static_cast<double>(nameLength) * nameCharacterWidth,
                           static_cast<double>(characterCount(feedsText(summary))) * textCharacterWidth);
  layout.width = std::max(layout.width, layout.blockLeft + widest + rightMargin);
  TextSink scratch;  // in memory: the block is placed once here only to learn where it ends
  double lastBaseline = writeTitleBlock(scratch, layout, summary, fileName);
  layout.height = std::max(layout.height, lastBaseline + bottomRoom);
}

double writeTitleBlock(TextSink& out, const PlotLayout& layout, const PathSummary& summary,
                       std::string_view fileName) {
  double x = layout.blockLeft;
  double y = layout.planTop;
  writeText(out, x, y - titleAbove, "name", std::string(plotMessages::fileLabel).append(fileName));
  const ConversionNotes& notes = summary.notes;
  if (notes.outsideXyPlane) {
    writeText(out, x, y += lineHeight, "name warn", plotMessages::unusableFile);
    writeText(out, x, y += lineHeight, "warn", plotMessages::unusableReason);
  }
  if (notes.known && notes.warningsHidden) {
    writeText(out, x, y += lineHeight, "",
              std::string(plotMessages::warningsLabel).append(plotMessages::warningsHidden));
  } else if (notes.known) {
    writeText(out, x, y += lineHeight, notes.warnings > 0 ? "warn" : "",
              countText(plotMessages::warningsLabel, notes.warnings));
  }
  if (!notes.tool.empty()) {
    writeText(out, x, y += lineHeight, "", notes.tool);
  }
  std::string moves = countText(plotMessages::movesLabel, summary.moves);
  moves.append(countText(plotMessages::arcsLabel, summary.arcs));
  writeText(out, x, y += lineHeight, "", moves);
  std::string length(plotMessages::lengthLabel);
  appendNumber(length, summary.length, 2);
  length.append(plotMessages::millimetres);
  writeText(out, x, y += lineHeight, "", length);
  const Extents& e = summary.extents;
  if (!e.empty) {
    writeText(out, x, y += lineHeight, "", rangeText("X", e.min.x, e.max.x));
    writeText(out, x, y += lineHeight, "", rangeText("Y", e.min.y, e.max.y));
    writeText(out, x, y += lineHeight, "", rangeText("Z", e.min.z, e.max.z));
  }
  writeText(out, x, y += lineHeight, "", feedsText(summary));
  if (summary.problems > 0) {
    writeText(out, x, y += lineHeight, "warn", countText(plotMessages::problemsLabel, summary.problems));
  }
  if (summary.clampedSteps > 0) {
    writeText(out, x, y += lineHeight, "warn", countText(plotMessages::clampedLabel, summary.clampedSteps));
  }
  return writeLegend(out, x, y + lineHeight * legendGapLines, summary);
}
