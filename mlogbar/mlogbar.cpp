// mlogbar: the monthly expense chart of MOTORLOG. Chooses the best video
// mode the display shows, reads up to twelve monthly totals from
// "mlogbar.dat", draws them as a column chart and waits for a key.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "data_file_notes.h"
#include "dos_text_output.h"
#include "expense_file.h"
#include "graphics_library.h"
#include "chart_library.h"
#include "mlogbar_usage.h"
#include "program_about.h"

using namespace graphics;
using namespace chart;

float Expense[12];
const char* const category[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jly", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

int drawChart() {
  short i = 0;

  short mode = 18;
  while (_setvideomode(mode) == 0) {
    --mode;
    // Counting further would reach -1, which is no mode but the return to
    // the starting one: below the lowest mode there is nothing to show.
    if (mode < lowest_video_mode) {
      std::fputs("mlogbar: the display shows none of the video modes\n", stderr);
      return 0;
    }
  }
  if (mode == 7) return 0;  // monochrome text only: nothing to draw on

  // What the user should read about the data file goes to standard error:
  // at once, or, while the chart holds the terminal's screen (where it would
  // be hidden and gone with it), once the screen is given back.
  std::string notes;
  std::string open_error;
  std::FILE* InFile = mlogbar::openDataFile("mlogbar.dat", open_error);
  if (InFile == nullptr) {
    mlogbar::writeDosText(stdout, "Error in opening file\n");
    notes = mlogbar::openFailureNote("mlogbar.dat", open_error);
  } else {
    // Twelve numbers fill the year; anything after them is left unread, and
    // so is everything from a word that is no number on, and everything
    // past the reader's limit.
    mlogbar::NumberReader reader(InFile);
    float Exp = 0;
    mlogbar::ReadResult result = mlogbar::ReadResult::number;
    while (i < 12 && (result = reader.next(Exp)) == mlogbar::ReadResult::number) {
      Expense[i] = Exp;
      ++i;
    }
    if (i < 12) notes = mlogbar::stopNote("mlogbar.dat", reader, result, i, category);
    std::fclose(InFile);
  }
  if (!displayCoversTerminal()) {
    std::fputs(notes.c_str(), stderr);
    notes.clear();
  }

  _pg_initchart();
  chartenv env;
  _pg_defaultchart(&env, chart_type_column, chart_style_plain);
  std::snprintf(env.maintitle.title, sizeof env.maintitle.title, "%s", "MOTORLOG V3.1");
  env.maintitle.titlecolor = 6;
  env.maintitle.justify = justify_right;
  env.subtitle.title[0] = '\0';
  env.subtitle.titlecolor = 6;
  env.subtitle.justify = justify_right;
  std::snprintf(env.xaxis.axistitle.title, sizeof env.xaxis.axistitle.title, "%s", "Months");
  std::snprintf(env.yaxis.axistitle.title, sizeof env.yaxis.axistitle.title, "%s", "Dollars");
  env.chartwindow.border = 0;

  if (_pg_chart(&env, category, Expense, 12) != 0) {
    _setvideomode(default_mode);
    _outtext("Error:  can't draw chart");
    // The message has no line end of its own. On a terminal the line is
    // ended, as DOS starts its prompt on a line of its own after a program;
    // into a file or a pipe the bytes stay as they are, and a note after
    // them starts a line of its own.
    const bool on_terminal = ::isatty(STDOUT_FILENO) == 1;
    if (on_terminal) std::fputs("\n", stdout);
    if (!notes.empty()) std::fprintf(stderr, on_terminal ? "%s" : "\n%s", notes.c_str());
    return 0;
  }
  waitForKey();
  _setvideomode(default_mode);
  std::fputs(notes.c_str(), stderr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = about::answerAboutRequest(argc, argv, "mlogbar", mlogbar::mlogbarUsage)) return *status;
  // The libraries' state lives here: on every way out of main the display
  // is given back before anything of the process goes.
  GraphicsLibrary graphics;
  ChartLibrary charts;
  try {
    return drawChart();
  } catch (const DisplayUnavailable& e) {
    std::fprintf(stderr, "mlogbar: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    // Out of memory, or the like: the screen given back first, so that the
    // one line that tells it stays to be read.
    try {
      _setvideomode(default_mode);
    } catch (const std::exception&) {
    }
    std::fprintf(stderr, "mlogbar: %s\n", e.what());
    return 1;
  }
}
