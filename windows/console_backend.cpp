/*
 * Runs the PC's text screen, keyboard and speaker on the Windows console. ConsoleState saves the
 * console's size, modes, cursor and cells before changing them, and the display draws and lends
 * only through it. Its mutex and restored_ flag settle the race between the program and the
 * control handler's thread: once the console is given back, nothing more is drawn on it. The
 * keyboard reads single records from the input handle and keeps the lock and insert states between
 * them. The speaker queues tones for a thread of its own, which its destructor stops and joins.
 */
#include "console_backend.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "code_page_437.h"
#include "console_cells.h"
#include "console_keys.h"
#include "pc_keys.h"

namespace windows_console {

namespace {

constexpr SHORT rows = devices::screenRows;
constexpr SHORT cols = devices::screenCols;

// The handler runs on a thread of its own that Windows starts; one console
// per process, so one state to give back.
std::atomic<ConsoleState*> active{nullptr};

// TRUE stops the search for further handlers, so this process outlives a Ctrl-C meant for the
// child. Closing the window gives the console back even while it is lent.
BOOL WINAPI onControlEvent(DWORD event) {
  ConsoleState* state = active.load();
  const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (state && interrupt && state->lent()) return TRUE;  // the child's to answer
  if (state) state->restore();
  return FALSE;  // and the default handler ends the process
}

// What is left out matters as much: without the processed, line and echo flags Ctrl-C arrives as a
// key record, and the extended flag without quick edit turns mouse selection off.
constexpr DWORD keyRecordInput = ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT;

// CONIN$ and CONOUT$ reach the console even when the standard streams are redirected.
HANDLE openConsole(const wchar_t* name) {
  HANDLE handle = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("no console");
  return handle;
}

// The result is either rows * cols cells or, when the read fails, empty. The region is passed by
// value because the call overwrites it with the rectangle it really read.
std::vector<CHAR_INFO> readCells(HANDLE output, SMALL_RECT region) {
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(rows) * cols);
  if (!::ReadConsoleOutputW(output, cells.data(), COORD{cols, rows}, COORD{0, 0}, &region)) cells.clear();
  return cells;
}

}  // namespace

ConsoleState::ConsoleState() : input_(openConsole(L"CONIN$")), output_(openConsole(L"CONOUT$")) {
  // The call below fails unless the structure's size is filled in first.
  screen_.cbSize = sizeof screen_;
  // A constructor that throws gets no destructor call, so both handles are closed here.
  if (!::GetConsoleScreenBufferInfoEx(output_, &screen_) || !::GetConsoleMode(input_, &inputMode_)) {
    ::CloseHandle(input_);
    ::CloseHandle(output_);
    throw std::runtime_error("no console");
  }
  ::GetConsoleMode(output_, &outputMode_);
  ::GetConsoleCursorInfo(output_, &cursor_);
  // Taken before the resizing below, and from where the window stands in the buffer: scrolled down
  // to row 100, it reads rows 100 to 124.
  before_ = readCells(output_, SMALL_RECT{screen_.srWindow.Left, screen_.srWindow.Top,
                                          static_cast<SHORT>(screen_.srWindow.Left + cols - 1),
                                          static_cast<SHORT>(screen_.srWindow.Top + rows - 1)});
  // Set before the handler is registered, so its first event already finds a state to restore.
  active.store(this);
  ::SetConsoleCtrlHandler(onControlEvent, TRUE);
  // The window first shrinks to fit the buffer it is to show, then the
  // buffer becomes 80x25, then the window takes all of it.
  SMALL_RECT corner{0, 0, 0, 0};
  ::SetConsoleWindowInfo(output_, TRUE, &corner);
  ::SetConsoleScreenBufferSize(output_, COORD{cols, rows});
  SMALL_RECT whole{0, 0, cols - 1, rows - 1};
  ::SetConsoleWindowInfo(output_, TRUE, &whole);
  ::SetConsoleMode(input_, keyRecordInput);
  ::SetConsoleMode(output_, ENABLE_PROCESSED_OUTPUT);
}

void ConsoleState::lend(std::uint8_t attribute) noexcept {
  std::lock_guard lock(mutex_);
  // Set before the restored_ test, so the handler leaves Ctrl-C to the child in either case.
  lent_ = true;
  if (restored_) return;
  ::SetConsoleMode(input_, inputMode_);
  ::SetConsoleMode(output_, outputMode_);
  ::SetConsoleTextAttribute(output_, attribute);
}

void ConsoleState::takeBack() noexcept {
  std::lock_guard lock(mutex_);
  lent_ = false;
  if (restored_) return;
  ::SetConsoleMode(input_, keyRecordInput);
  ::SetConsoleMode(output_, ENABLE_PROCESSED_OUTPUT);
}

void ConsoleState::draw(const std::vector<CHAR_INFO>& cells, const CONSOLE_CURSOR_INFO& cursor, COORD position) noexcept {
  // Held over all three calls, so restore() cannot come between them and have a cell or cursor
  // change land on the console it gave back.
  std::lock_guard lock(mutex_);
  if (restored_) return;
  SMALL_RECT region{0, 0, cols - 1, rows - 1};
  ::WriteConsoleOutputW(output_, cells.data(), COORD{cols, rows}, COORD{0, 0}, &region);
  ::SetConsoleCursorInfo(output_, &cursor);
  ::SetConsoleCursorPosition(output_, position);
}

// The handles stay open until restore() has used them and the handler is removed. If the handler
// already restored the console, the call does nothing.
ConsoleState::~ConsoleState() {
  restore();
  ::SetConsoleCtrlHandler(onControlEvent, FALSE);
  active.store(nullptr);
  ::CloseHandle(input_);
  ::CloseHandle(output_);
}

void ConsoleState::restore() noexcept {
  std::lock_guard lock(mutex_);
  if (restored_) return;
  restored_ = true;
  // A buffer cannot be made smaller than its window, so the window shrinks to one cell first; the
  // old window fits only once the buffer has its old size.
  SMALL_RECT corner{0, 0, 0, 0};
  ::SetConsoleWindowInfo(output_, TRUE, &corner);
  ::SetConsoleScreenBufferSize(output_, screen_.dwSize);
  ::SetConsoleWindowInfo(output_, TRUE, &screen_.srWindow);
  ::SetConsoleTextAttribute(output_, screen_.wAttributes);
  ::SetConsoleCursorInfo(output_, &cursor_);
  ::SetConsoleCursorPosition(output_, screen_.dwCursorPosition);
  ::SetConsoleMode(input_, inputMode_);
  ::SetConsoleMode(output_, outputMode_);
}

// Insert has no such start value: insert_ begins as off, and poll() flips it at each Insert key.
ConsoleKeyboard::ConsoleKeyboard(HANDLE input) : input_(input) {
  // The lock states exact from the first key: the keyboard's own toggles.
  if (::GetKeyState(VK_CAPITAL) & 1) controlKeyState_ |= CAPSLOCK_ON;
  if (::GetKeyState(VK_NUMLOCK) & 1) controlKeyState_ |= NUMLOCK_ON;
  if (::GetKeyState(VK_SCROLL) & 1) controlKeyState_ |= SCROLLLOCK_ON;
}

// An empty key stands for a timeout, a failed read, a record of another kind or a key event that
// pcKey() gives no key for.
devices::Key ConsoleKeyboard::poll() {
  if (::WaitForSingleObject(input_, 50) != WAIT_OBJECT_0) return {};
  INPUT_RECORD record{};
  DWORD read = 0;
  if (!::ReadConsoleInputW(input_, &record, 1, &read) || read == 0 || record.EventType != KEY_EVENT) return {};
  // Stored before the translation, so that events yielding no key still update what shiftFlags()
  // reports.
  controlKeyState_ = record.Event.KeyEvent.dwControlKeyState;
  std::optional<devices::Key> key = pcKey(record.Event.KeyEvent);
  if (!key) return {};
  if (*key == devices::extendedKey(devices::scan_code::insert)) insert_ = !insert_;
  return *key;
}

// Qualified because the member's own name hides the free function.
std::uint8_t ConsoleKeyboard::shiftFlags() { return windows_console::shiftFlags(controlKeyState_, insert_); }

std::string ConsoleDisplay::childCommandLine(std::string_view cp437) const { return codepage::cp437ToUtf8(cp437); }

void ConsoleDisplay::show(const devices::VideoMemory& video, const devices::CursorState& cursor, int border) {
  (void)border;  // the console has no overscan border
  // The cursor counts from 1 and the console from 0: column 80 becomes 79, and a column of 81 is
  // held there too.
  console_.draw(screenCells(video, console_.before()),
                CONSOLE_CURSOR_INFO{cursorPercent(cursor.startLine, cursor.stopLine), cursor.visible ? TRUE : FALSE},
                COORD{static_cast<SHORT>(std::clamp(cursor.col, 1, 80) - 1),
                      static_cast<SHORT>(std::clamp(cursor.row, 1, 25) - 1)});
}

// player_ is declared last in the class, so the mutex, queue and flags exist before play() starts
// using them.
ConsoleSpeaker::ConsoleSpeaker() : player_([this] { play(); }) {}

ConsoleSpeaker::~ConsoleSpeaker() {
  {
    // Changed under the lock, or the player could test the flag, miss the wake-up and sleep on,
    // and join() would hang. A sounding tone finishes; queued ones are dropped.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  player_.join();
}

void ConsoleSpeaker::beep() {
  // The BIOS bell: 800 Hz for a quarter of a second, after what sounds.
  std::unique_lock lock(mutex_);
  // A tone being played has already left the queue, so playing_ is tested too. The caller waits
  // here and through the beep itself.
  changed_.wait(lock, [this] { return tones_.empty() && !playing_; });
  lock.unlock();
  ::Beep(800, 250);
}

void ConsoleSpeaker::tone(double hertz, double ticks) {
  // Beep takes 37 to 32767 Hz.
  DWORD frequency = static_cast<DWORD>(std::clamp(std::lround(hertz), 37L, 32767L));
  // There are 18.2 ticks to the second: 9.1 ticks give 500 ms, 1 tick gives 54 after truncation,
  // and a negative count gives 0.
  DWORD ms = static_cast<DWORD>(std::max(0.0, ticks) * 1000.0 / 18.2);
  {
    std::lock_guard lock(mutex_);
    tones_.push_back({frequency, ms});
  }
  // The player and beep() wait on the same variable for different things, so all are woken.
  changed_.notify_all();
}

void ConsoleSpeaker::play() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !tones_.empty(); });
    if (stopping_) return;
    Tone next = tones_.front();
    tones_.pop_front();
    // Set under the same lock as the pop, so beep() never finds the queue empty and nothing
    // playing in between.
    playing_ = true;
    // Beep returns only when the sound ends; unlocked, tone() can go on queueing meanwhile.
    lock.unlock();
    ::Beep(next.hertz, next.ms);
    lock.lock();
    playing_ = false;
    changed_.notify_all();
  }
}

}  // namespace windows_console
