// The page of a run: one self-contained HTML file with the tool path beside
// the program it came from, to be checked in any browser, offline. The page
// is streamed record by record; its script draws and links everything.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/source_text.h"
#include "io/text_sink.h"
#include "plot/cl_reader.h"
#include "plot/path_summary.h"
#include "state/block_move.h"
#include "state/converter_state.h"

/// The numbers of a block's legacy statements as written, when its CL text
/// is exactly what the page's script spells from the record's steps (a "="
/// record, see html_page.cpp): each a view of the block's CL text.
struct SpelledStatements {
  std::string_view feed;        ///< FEDRAT/'s number, when the block set a feed
  std::string_view point;       ///< "x,y,z" of its GOTO/ (an arc's TAB GOTO/)
  std::string_view startAngle;  ///< an ARCSLP/'s START, ENDARC and RADIUS numbers
  std::string_view endAngle;
  std::string_view radius;
  bool clockwise = false;  ///< CLW
};

struct HtmlPageWork;

/// A page being written. Each record is one row of the listing (a block of
/// the part program, or a line of a CL file) with the CL statements it gave
/// and the steps of the path they make. The records go straight out; what
/// stays is the summary for the title block and the reader's position.
struct HtmlPage {
  /// On cache lines of its own (aligned at both ends): a thread writes its
  /// fields while the conversion works on what lies beside it.
  alignas(64) TextSink out;
  ClReader reader = pieceClReader();  ///< reads the lines of a CL file drawn as a page
  PathSummary summary;
  long long records = 0;        ///< records written
  long long lastLine = 0;       ///< line of the last record, to write only a line that is not the next
  long long messages = 0;       ///< messages of the conversion and of the reading
  bool listingIsCl = false;     ///< the listing is the CL file itself (a drawn CL file)
  bool warningsHidden = false;  ///< -w: the conversion said and counted no warnings
  bool firstPoint = true;       ///< no point written yet: the next is written whole
  Point3 lastPoint;             ///< the last point written, unchanged coordinates are left out
  std::string field;            ///< the record being written
  std::vector<PathStep> steps;  ///< its steps
  long long recordLine = 0;     ///< its source line
  unsigned recordNotes = 0;     ///< its `BlockNote` bits
  std::string recordValues;     ///< the numbers its messages name, for the page
  std::string recordOrder;      ///< the order of its messages when not that of their bits
  double scale = 100.0;         ///< 10^decimals of the form's coordinates (a conversion's page)
  int decimals = 2;             ///< those decimals
  bool spelledOut = false;      ///< the record's statements are spelled from its steps ("=")
  SpelledStatements spelled;    ///< their numbers then
  std::string tool;             ///< the tool of --tool as the title block says it (`toolText`); empty: none
  const SourceEncoding* encoding =
      nullptr;  ///< how the blocks' bytes are shown (`appendSourceText`); null: CP866 rule
  /// A conversion's blocks not yet written and the threads that write their
  /// records beside the conversion: last, so that it ends first, and on a
  /// cache line of its own (the conversion reads it, a thread writes the
  /// fields above).
  alignas(64) std::shared_ptr<HtmlPageWork> work;
};

/// Writes the document's head, styles and script and opens the records.
/// `title` is the file shown (without its folder); `listingIsCl` says the
/// rows are CL lines rather than blocks of a part program.
void startHtmlPage(HtmlPage& page, std::string_view title, bool listingIsCl);

/// The first row of a conversion's page: the statements before the first
/// block (`clText`: header and FROM), the tool at x, y, z.
void addHtmlStart(HtmlPage& page, double x, double y, double z, std::string_view clText);

/// One row of a conversion's page: the block `text`, the CL statements
/// `clText` it gave (whole lines, CR LF; shown as written), the `BlockNote`
/// bits of its messages and, when given, the numbers they name
/// (`ConverterState::noteValues`) with the order the console said them in
/// (`noteOrder`, empty: the order of the bits), and its move, whose numbers
/// the page draws. The arguments are copied: from the first thousand
/// blocks on, a thread of the page's own writes the records beside the
/// conversion, in order, until `finishHtmlPage`; the page must not move
/// meanwhile.
void addHtmlMove(HtmlPage& page, const BlockMove& move, std::string_view text, std::string_view clText,
                 unsigned notes, const std::array<double, maxNoteValues>* noteValues = nullptr,
                 std::span<const std::uint8_t> noteOrder = {});

/// Closes the records and writes the summary (with the start point: the
/// first FROM/), the texts of the messages (`clName` fills the plane
/// errors) and the messages about the whole program (`programMessages`,
/// listed after those of the blocks, at their lines), the page's script and
/// the end of the document.
void finishHtmlPage(HtmlPage& page, std::string_view clName,
                    const std::vector<ConverterState::ProgramMessage>& programMessages = {});

/// Ends a conversion's page that will not be finished (the conversion
/// failed): the blocks not yet written are dropped and the page's threads
/// end. A page with threads is finished or abandoned before its sink's file
/// and its `encoding` go, as its threads write into the one and read the
/// other.
void abandonHtmlPage(HtmlPage& page);

/// Draws the CL file `clPath` as a page into `htmlPath`, its lines as the
/// listing. Problems are reported on `errors` as the SVG backplot reports
/// them, and listed on the page. True when every line could be read and
/// the page was written.
bool drawHtmlBackplot(const std::string& clPath, const std::string& htmlPath, std::FILE* errors);
