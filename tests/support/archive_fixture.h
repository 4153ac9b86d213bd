#pragma once
// mlogarch's state over the test console and DOS services with the default
// drives: for the tests of its screen routines, which look at video memory
// and cursor and mark rows to see the cells a routine leaves alone.
#include <cstdint>

#include "archive_state.h"
#include "dos_services.h"
#include "test_console.h"

namespace mlogtest {

struct ArchiveFixture : TestConsole {
  console::DosServices dos{con};
  archive::ArchiveState state{con, dos};

  // Marks a whole row, so that cells a routine leaves alone stay visible.
  void fillRow(int row, char ch, std::uint8_t attr) {
    for (int col = 1; col <= devices::screenCols; ++col)
      con.video().setCell(row, col, devices::Cell{static_cast<std::uint8_t>(ch), attr});
  }
  void fillScreen(char ch, std::uint8_t attr) {
    for (int row = 1; row <= devices::screenRows; ++row) fillRow(row, ch, attr);
  }
};

}  // namespace mlogtest
