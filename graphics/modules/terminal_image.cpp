// Turns a picture into terminal output with chafa, in the form asked: kitty
// or iTerm2 images, sixels, else Unicode block symbols; and says which form
// the environment's names promise (chafa's terminal database).
#include <chafa.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "display_module_abi.h"

namespace {

// The order is the preference: a terminal with both kitty and sixel sequences gets kitty. Symbols
// need no sequence of their own, so they are the last resort.
ChafaPixelMode bestPixelMode(const ChafaTermInfo* info) {
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    return CHAFA_PIXEL_MODE_KITTY;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) return CHAFA_PIXEL_MODE_ITERM2;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) return CHAFA_PIXEL_MODE_SIXELS;
  return CHAFA_PIXEL_MODE_SYMBOLS;
}

// Any value other than the three named, mlog_pixels_none among them, gives symbols.
ChafaPixelMode pixelModeOf(int pixels) {
  switch (pixels) {
    case mlog_pixels_sixels: return CHAFA_PIXEL_MODE_SIXELS;
    case mlog_pixels_kitty: return CHAFA_PIXEL_MODE_KITTY;
    case mlog_pixels_iterm2: return CHAFA_PIXEL_MODE_ITERM2;
    default: return CHAFA_PIXEL_MODE_SYMBOLS;
  }
}

// chafa's description of the terminal the environment names, with the
// sequences of every pixel form added (its fallback description has them
// all), for a terminal that said itself which it shows.
ChafaTermInfo* termInfo(char** envp) {
  ChafaTermDb* db = chafa_term_db_get_default();
  ChafaTermInfo* info = chafa_term_db_detect(db, envp);
  ChafaTermInfo* all = chafa_term_db_get_fallback_info(db);
  // Supplementing fills in only the sequences that info lacks, so what was detected for this
  // terminal is kept. The caller must unref the returned info; db is chafa's shared default and is
  // not released.
  chafa_term_info_supplement(info, all);
  chafa_term_info_unref(all);
  return info;
}

// The first COLORTERM entry decides, and a null envp counts as no truecolor. The 10 characters
// compared include the '=', so a longer variable name cannot match.
bool hasTruecolor(char** envp) {
  for (char** e = envp; e != nullptr && *e != nullptr; ++e)
    if (std::strncmp(*e, "COLORTERM=", 10) == 0)
      return std::strstr(*e, "truecolor") != nullptr || std::strstr(*e, "24bit") != nullptr;
  return false;
}

}  // namespace

extern "C" int mlog_terminal_pixels_by_name(char** envp) {
  // Detection is used bare here: after termInfo's supplement every form would seem present, and
  // bestPixelMode would answer kitty for any terminal.
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp);
  const ChafaPixelMode mode = bestPixelMode(info);
  chafa_term_info_unref(info);
  switch (mode) {
    case CHAFA_PIXEL_MODE_KITTY: return mlog_pixels_kitty;
    case CHAFA_PIXEL_MODE_ITERM2: return mlog_pixels_iterm2;
    case CHAFA_PIXEL_MODE_SIXELS: return mlog_pixels_sixels;
    default: return mlog_pixels_none;
  }
}

// Returns a NUL-terminated malloc buffer that the caller must release, or nullptr when that
// allocation fails. rgb must hold width * height pixels.
extern "C" char* mlog_render_terminal_image(const std::uint32_t* rgb, int width, int height, int columns,
                                            int rows, int cell_width, int cell_height, int pixels, char** envp) {
  ChafaTermInfo* info = termInfo(envp);
  const ChafaPixelMode pixel_mode = pixelModeOf(pixels);

  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_pixel_mode(config, pixel_mode);
  // Image forms carry their own colours, so COLORTERM matters only for symbols, which otherwise
  // keep to 240 indexed colours.
  chafa_canvas_config_set_canvas_mode(
      config, hasTruecolor(envp) || pixel_mode != CHAFA_PIXEL_MODE_SYMBOLS ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                                           : CHAFA_CANVAS_MODE_INDEXED_240);
  if (cell_width > 0 && cell_height > 0) chafa_canvas_config_set_cell_geometry(config, cell_width, cell_height);
  // Width over height of one cell: 8x16 pixels gives 0.5, also the value assumed when the cell
  // size is unknown.
  const float font_ratio = cell_width > 0 && cell_height > 0
                               ? static_cast<float>(cell_width) / static_cast<float>(cell_height)
                               : 0.5f;
  gint cols = columns;
  gint lines = rows;
  // cols and lines go in as the limits and come out as the size that keeps the picture's shape. At
  // ratio 0.5, a 640x480 picture allowed 100 by 30 cells gets about 80 by 30. TRUE lets a small
  // picture grow; FALSE forbids stretching.
  chafa_calc_canvas_geometry(width, height, &cols, &lines, font_ratio, TRUE, FALSE);
  chafa_canvas_config_set_geometry(config, cols, lines);
  if (pixel_mode == CHAFA_PIXEL_MODE_SYMBOLS) {
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK |
                                                                       CHAFA_SYMBOL_TAG_SPACE));
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_symbol_map_unref(symbols);
  }

  // chafa reads 8-bit RGBA: 0xRRGGBB becomes R, G, B, 255.
  std::string rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, '\0');
  for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
    // Each cast keeps the low 8 bits: 0xAA5500 shifted by 8 is 0xAA55, stored as 0x55.
    rgba[4 * i] = static_cast<char>(rgb[i] >> 16);
    rgba[4 * i + 1] = static_cast<char>(rgb[i] >> 8);
    rgba[4 * i + 2] = static_cast<char>(rgb[i]);
    rgba[4 * i + 3] = static_cast<char>(0xFF);
  }
  // The canvas takes its settings from config at creation, so config must be complete by now.
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                               reinterpret_cast<const guint8*>(rgba.data()), width, height, width * 4);
  GString* text = chafa_canvas_print(canvas, info);
  // The text is copied out of GLib's string so that the caller can use plain free; the extra byte
  // is the closing NUL.
  char* out = static_cast<char*>(std::malloc(text->len + 1));
  if (out != nullptr) std::memcpy(out, text->str, text->len + 1);
  g_string_free(text, TRUE);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  chafa_term_info_unref(info);
  return out;
}
