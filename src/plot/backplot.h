// The backplot: a CL file drawn as an SVG picture for the NC programmer.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/console.h"
#include "io/files.h"
#include "io/source_text.h"
#include "io/text_sink.h"
#include "plot/cl_reader.h"
#include "plot/conversion_notes.h"
#include "plot/path_summary.h"
#include "plot/step_spill.h"
#include "state/block_move.h"

/// Draws the CL file `clPath` as SVG into `svgPath` ("-": standard output):
/// the plan view XY with a millimetre grid and the side view XZ beneath it,
/// the path coloured by Z level, start and end marked, a legend and a title
/// block. The CL file is read once (after a look at its first lines), into
/// the steps a conversion's picture takes (`MovePicture`), and drawn by the
/// same code; memory does not grow with its size.
///
/// A file that does not begin as a CL file (`beginsAsClFile`: a part
/// program given by mistake) is refused with one report "CLPATH: " and
/// `plotMessages::notClFile`, and no picture is made.
///
/// Each line that cannot be read is reported on `errors` as "CLPATH:LINE: "
/// and a text of `plotMessages`, in the console's encoding (LC_CTYPE), and
/// left out of the picture; so is a missing FINI. A CL file that cannot be
/// opened or read, or an SVG file that cannot be written, is reported as
/// "PATH: " and a text; then no picture, or an incomplete one, is left. An
/// SVG path naming the CL file itself is refused. Numbers beyond
/// ±maxClNumber (which the converter writes for huge words) are drawn at
/// that limit and counted in the title block; they are no problem. Returns
/// true when every line could be read and the picture was written. `notes`
/// from the conversion that wrote the file go into the title block: its
/// number of warnings, and a notice that the file must not be used.
bool drawBackplot(const std::string& clPath, const std::string& svgPath, std::FILE* errors,
                  const ConversionNotes& notes = {});

/// The second pass: the whole picture of the path that `reader` reads, laid
/// out by the first pass's `summary`, with `name` in its title block.
/// Returns false when the path no longer agrees with `summary` (the file
/// changed after the first pass); steps that would fall outside its extents
/// or levels are then left out, so that the picture stays within its layout.
bool drawPicture(ClReader& reader, TextSink& svg, const PathSummary& summary, std::string_view name);

/// The thread that takes a large conversion's moves into its picture.
struct PictureWorker;

/// Ends a picture's worker: the moves handed to it are taken in first.
struct PictureWorkerEnd {
  void operator()(PictureWorker* worker) const;
};

/// The picture of a conversion, drawn from the moves its blocks record as
/// they are converted: no file is read again. The first pass (the summary)
/// goes along with the conversion; the steps of each block wait in an
/// unnamed temporary file, compact records and the block's text, for the
/// second pass. Memory does not grow with the program's size. The moves are
/// handed over in batches of a fixed number of blocks; from the second
/// batch on, a thread of the picture's own takes them in while the
/// conversion goes on (the same work in the same order: the same picture).
struct MovePicture {
  PathSummary summary;
  StepSpill spill;                                          ///< the steps for the second pass
  std::unique_ptr<PictureWorker, PictureWorkerEnd> worker;  ///< the batches; null before the first move
  double scale = 100.0;  ///< 10^decimals of the form's coordinates: the steps are the numbers as written
  Point3 lastEnd;        ///< of the last move handed over, where the next one usually starts
  /// How the blocks' bytes are shown (`appendSourceText`; null: CP866
  /// rule), set before the first move: the thread that takes the batches
  /// in decodes with it, and nothing else while it runs.
  const SourceEncoding* encoding = nullptr;
};

/// Starts the picture of a conversion whose form writes coordinates with
/// `decimals` decimals, the tool starting at x, y, z.
void startMovePicture(MovePicture& picture, int decimals, double x, double y, double z);

/// Takes the move of one block, `text` being the block as read (its title,
/// shown as text: see `appendSourceText`).
void addMoveToPicture(MovePicture& picture, const BlockMove& move, std::string_view text);

/// Draws the picture into `svgPath` ("-": standard output) with `name` in
/// its title block and `notes` from the conversion, reporting on `console`
/// as `drawBackplot` does (a job's console holds its text until its turn);
/// a picture that would reach one of `inputs` is refused. True when the
/// picture was written.
bool drawMovePicture(MovePicture& picture, const std::string& svgPath, std::string_view name,
                     Console& console, const ConversionNotes& notes,
                     const std::vector<FileIdentity>& inputs = {});
