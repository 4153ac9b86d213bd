// The terminal's answers to the pixel-graphics queries, as real terminals
// send them, read byte by byte: which pictures it shows, whether DA1 ended
// the answers, and the keys typed meanwhile, which are no reply.
#include "graphics_query.h"

#include <gtest/gtest.h>

#include <string>

namespace terminal {
namespace {

// A row passes when the parser separates the bytes of the replies from the bytes of the keys,
// whatever their order. Both a 4 after the first number of DA1 and a successful XTSMGRAPHICS mean
// sixels, so \x1B[?62;4;22c gives sixels but \x1B[?4c gives none.
TEST(GraphicsQuery, EachTerminalsAnswers) {
  struct Case {
    const char* what;
    std::string answers;
    PixelGraphics graphics;
    // True once the final c of DA1 has come; a kitty or XTSMGRAPHICS reply alone does not end the
    // answers.
    bool complete;
    // What belongs to no finished reply, byte for byte and in order, so that no key is lost: a,
    // ESC [ A and then a DA1 leave a and ESC [ A.
    std::string typed;
  };
  for (const Case& c : {
           Case{"xterm -ti vt340: XTSMGRAPHICS and DA1 with 4", "\x1B[?1;0;1024S\x1B[?63;1;2;4;6;9;15;22c",
                PixelGraphics::sixels, true, ""},
           Case{"a sixel terminal that says so in DA1 alone", "\x1B[?62;4;22c", PixelGraphics::sixels, true, ""},
           Case{"XTSMGRAPHICS success alone", "\x1B[?1;0;256S\x1B[?62;22c", PixelGraphics::sixels, true, ""},
           Case{"xterm without sixels: an XTSMGRAPHICS failure", "\x1B[?1;3;0S\x1B[?64;1;2;6;9;15;18;21;22c",
                PixelGraphics::none, true, ""},
           Case{"kitty", "\x1B_Gi=31;OK\x1B\\\x1B[?62;c", PixelGraphics::kitty, true, ""},
           Case{"kitty's protocol refused", "\x1B_Gi=31;ENOTSUPPORTED:no\x1B\\\x1B[?62;c", PixelGraphics::none, true,
                ""},
           Case{"a VT100-like terminal (libvterm)", "\x1B[?1;2c", PixelGraphics::none, true, ""},
           Case{"a 4 that is the terminal class is no sixel", "\x1B[?4c", PixelGraphics::none, true, ""},
           Case{"keys typed around the answers", "a\x1B[A\x1B[?62;4c", PixelGraphics::sixels, true, "a\x1B[A"},
           Case{"Esc typed, then the answer", "\x1B\x1B[?62c", PixelGraphics::none, true, "\x1B"},
           Case{"Alt-_ typed", "\x1B_x\x1B[?62c", PixelGraphics::none, true, "\x1B_x"},
           Case{"a broken sequence, then the answer", "\x1B[?6\x1B[?62;4c", PixelGraphics::sixels, true, "\x1B[?6"},
           Case{"the answers cut short by the wait", "\x1B_Gi=31;OK\x1B\\\x1B[?62;4", PixelGraphics::kitty, false,
                "\x1B[?62;4"},
           Case{"nothing", "", PixelGraphics::none, false, ""},
       }) {
    SCOPED_TRACE(c.what);
    GraphicsReplies replies;
    for (char byte : c.answers) replies.feed(byte);
    EXPECT_EQ(replies.complete(), c.complete);
    // Without DA1 the verdict is still open, so the row's graphics value is not compared.
    if (c.complete) {
      EXPECT_EQ(replies.graphics(), c.graphics);
    }
    // Checked for unfinished answers too: the cut-off \x1B[?62;4 comes back as typed bytes.
    EXPECT_EQ(replies.typed(), c.typed);
  }
}

}  // namespace
}  // namespace terminal
