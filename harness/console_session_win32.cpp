/*
 * Drives a console program from a test: key records go into the console's input buffer, and the
 * screen is read back from whichever output buffer is active. OwnConsole must exist first and
 * outlive its sessions, since a ConsoleSession keeps a reference to it and does all its input and
 * screen reading through it. The session starts the program inside a job and ends that job in its
 * destructor. The text waits are built on waitUntil, which polls the screen and also watches the
 * process, so that a program that ended does not use up the whole timeout.
 */
#include "console_session.h"

#include <array>
#include <sstream>
#include <stdexcept>

namespace mlogtest {

namespace {

constexpr SHORT rows = 25;
constexpr SHORT cols = 80;

// CONIN$ and CONOUT$ reach the console itself even when the standard handles are redirected. The
// caller closes the handle; on failure it is INVALID_HANDLE_VALUE.
HANDLE openConsole(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

INPUT_RECORD keyEvent(bool down, ConsoleKey key) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = key.virtualKey;
  record.Event.KeyEvent.wVirtualScanCode = key.scanCode;
  record.Event.KeyEvent.uChar.UnicodeChar = key.ch;
  record.Event.KeyEvent.dwControlKeyState = key.state;
  return record;
}

// The US layout's typing keys: what each types alone and with Shift, its
// virtual key and its scan code (set 1).
struct LayoutKey {
  char plain, shifted;
  WORD virtualKey, scanCode;
};
// typed searches this table by character, so a key missing here cannot be typed. Keep the count
// equal to the number of rows: a larger one would leave zeroed entries that match the character 0.
constexpr std::array<LayoutKey, 48> layout{{
    {'`', '~', VK_OEM_3, 0x29},      {'1', '!', '1', 0x02},           {'2', '@', '2', 0x03},
    {'3', '#', '3', 0x04},           {'4', '$', '4', 0x05},           {'5', '%', '5', 0x06},
    {'6', '^', '6', 0x07},           {'7', '&', '7', 0x08},           {'8', '*', '8', 0x09},
    {'9', '(', '9', 0x0A},           {'0', ')', '0', 0x0B},           {'-', '_', VK_OEM_MINUS, 0x0C},
    {'=', '+', VK_OEM_PLUS, 0x0D},   {'q', 'Q', 'Q', 0x10},           {'w', 'W', 'W', 0x11},
    {'e', 'E', 'E', 0x12},           {'r', 'R', 'R', 0x13},           {'t', 'T', 'T', 0x14},
    {'y', 'Y', 'Y', 0x15},           {'u', 'U', 'U', 0x16},           {'i', 'I', 'I', 0x17},
    {'o', 'O', 'O', 0x18},           {'p', 'P', 'P', 0x19},           {'[', '{', VK_OEM_4, 0x1A},
    {']', '}', VK_OEM_6, 0x1B},      {'a', 'A', 'A', 0x1E},           {'s', 'S', 'S', 0x1F},
    {'d', 'D', 'D', 0x20},           {'f', 'F', 'F', 0x21},           {'g', 'G', 'G', 0x22},
    {'h', 'H', 'H', 0x23},           {'j', 'J', 'J', 0x24},           {'k', 'K', 'K', 0x25},
    {'l', 'L', 'L', 0x26},           {';', ':', VK_OEM_1, 0x27},      {'\'', '"', VK_OEM_7, 0x28},
    {'\\', '|', VK_OEM_5, 0x2B},     {'z', 'Z', 'Z', 0x2C},           {'x', 'X', 'X', 0x2D},
    {'c', 'C', 'C', 0x2E},           {'v', 'V', 'V', 0x2F},           {'b', 'B', 'B', 0x30},
    {'n', 'N', 'N', 0x31},           {'m', 'M', 'M', 0x32},           {',', '<', VK_OEM_COMMA, 0x33},
    {'.', '>', VK_OEM_PERIOD, 0x34}, {'/', '?', VK_OEM_2, 0x35},      {' ', ' ', VK_SPACE, 0x39},
}};

constexpr ConsoleKey leftShift{VK_SHIFT, 0x2A, 0};

// Quoted as CommandLineToArgvW and the C runtime read it back.
std::wstring quoted(const std::wstring& arg) {
  // An empty argument still needs its quotes, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t ch : arg) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only in front of a quote. There each is doubled and one more escapes
    // the quote, so one backslash and a quote become three backslashes and a quote; before any
    // other character they stay as they are.
    out.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += ch;
  }
  // The closing quote follows these, so they are doubled too: an argument that ends in one
  // backslash ends in two, and the quote still closes it.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// This process's environment with `changes` made, as CreateProcessW takes it.
std::wstring environmentBlock(const std::vector<std::pair<std::wstring, std::wstring>>& changes) {
  std::vector<std::wstring> entries;
  if (wchar_t* strings = ::GetEnvironmentStringsW()) {
    // The strings lie one after another, each with its terminator, and an empty one ends the list.
    // An entry A=1 has size 3, so the next starts 4 characters on.
    for (const wchar_t* at = strings; *at; at += entries.back().size() + 1) entries.emplace_back(at);
    ::FreeEnvironmentStringsW(strings);
  }
  for (const auto& [name, value] : changes) {
    const std::wstring prefix = name + L"=";
    // The comparison ignores case, as Windows does for variable names, so Path replaces PATH. The
    // prefix includes the equals sign, which keeps a change to PATH from removing PATHEXT.
    std::erase_if(entries, [&](const std::wstring& entry) {
      return ::CompareStringOrdinal(entry.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                    static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
    });
    if (!value.empty()) entries.push_back(prefix + value);
  }
  // Each entry carries its own terminator and one more closes the block: A=1 and B=2 become A=1,
  // 0, B=2, 0, 0.
  std::wstring block;
  for (const std::wstring& entry : entries) block += entry + L'\0';
  return block + L'\0';
}

// A handler, not SetConsoleCtrlHandler(nullptr, TRUE): that would be
// inherited by the programs started, and they would not see Ctrl-C either.
BOOL WINAPI keepRunning(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

KeyRecords operator+(KeyRecords a, const KeyRecords& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

KeyRecords press(ConsoleKey key, DWORD locks) {
  // Press and release carry the same state. A key such as ctrlC therefore reports Ctrl as held
  // without records for the Ctrl key itself.
  key.state |= locks;
  return {keyEvent(true, key), keyEvent(false, key)};
}

// An uppercase A gives four records (Shift down, A down, A up, Shift up), a lowercase one two. The
// records are complete before anything is sent, so a character without a key throws with nothing
// typed. Locks only mark the state: with CAPSLOCK_ON the character is still the one in `text`.
KeyRecords typed(std::string_view text, DWORD locks) {
  KeyRecords records;
  for (char ch : text) {
    const LayoutKey* found = nullptr;
    for (const LayoutKey& key : layout)
      if (key.plain == ch || key.shifted == ch) found = &key;
    if (found == nullptr) throw std::invalid_argument(std::string("no key types ") + ch);
    // Space has the same character in both columns, so it counts as plain and gets no Shift.
    const bool shift = found->plain != ch;
    ConsoleKey key{found->virtualKey, found->scanCode, static_cast<wchar_t>(ch), locks | (shift ? SHIFT_PRESSED : 0)};
    if (shift) records.push_back(keyEvent(true, ConsoleKey{leftShift.virtualKey, leftShift.scanCode, 0, key.state}));
    records.push_back(keyEvent(true, key));
    records.push_back(keyEvent(false, key));
    // Shift is no longer held once its release is reported, so this record has the locks alone.
    if (shift) records.push_back(keyEvent(false, ConsoleKey{leftShift.virtualKey, leftShift.scanCode, 0, locks}));
  }
  return records;
}

// Written out by member because the Windows structures have no operator== to default to. A field
// added to ConsoleLook has to be added here and in describe.
bool ConsoleLook::operator==(const ConsoleLook& o) const {
  return size.X == o.size.X && size.Y == o.size.Y && window.Left == o.window.Left && window.Top == o.window.Top &&
         window.Right == o.window.Right && window.Bottom == o.window.Bottom && attributes == o.attributes &&
         cursorPosition.X == o.cursorPosition.X && cursorPosition.Y == o.cursorPosition.Y &&
         cursor.dwSize == o.cursor.dwSize && cursor.bVisible == o.cursor.bVisible && inputMode == o.inputMode &&
         outputMode == o.outputMode;
}

std::string describe(const ConsoleLook& l) {
  std::ostringstream out;
  // std::hex stays in force until changed, hence std::dec before the cursor's decimal numbers.
  out << "buffer " << l.size.X << "x" << l.size.Y << ", window " << l.window.Left << "," << l.window.Top << "-"
      << l.window.Right << "," << l.window.Bottom << ", colours 0x" << std::hex << l.attributes << std::dec
      << ", cursor at " << l.cursorPosition.X << "," << l.cursorPosition.Y << " " << l.cursor.dwSize << "% "
      << (l.cursor.bVisible ? "shown" : "hidden") << ", input mode 0x" << std::hex << l.inputMode
      << ", output mode 0x" << l.outputMode;
  return out.str();
}

OwnConsole::OwnConsole() {
  ::FreeConsole();
  // A process can be attached to one console only, so AllocConsole would fail without the
  // FreeConsole before it.
  if (!::AllocConsole()) throw std::runtime_error("no console to be had");
  input_ = openConsole(L"CONIN$");
  if (input_ == INVALID_HANDLE_VALUE) throw std::runtime_error("the new console has no input");
  ::SetConsoleCtrlHandler(keepRunning, TRUE);
}

// The process stays attached to the console; the next OwnConsole lets go of it with FreeConsole.
OwnConsole::~OwnConsole() {
  ::SetConsoleCtrlHandler(keepRunning, FALSE);
  ::CloseHandle(input_);
}

// The caller owns the handle and closes it, as look, fill, screen and resize do.
HANDLE OwnConsole::activeOutput() const { return openConsole(L"CONOUT$"); }

ConsoleLook OwnConsole::look() const {
  ConsoleLook look;
  HANDLE output = activeOutput();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // If this fails, size, window, attributes and cursor position keep their zeros.
  if (::GetConsoleScreenBufferInfo(output, &info)) {
    look.size = info.dwSize;
    look.window = info.srWindow;
    look.attributes = info.wAttributes;
    look.cursorPosition = info.dwCursorPosition;
  }
  ::GetConsoleCursorInfo(output, &look.cursor);
  ::GetConsoleMode(input_, &look.inputMode);
  ::GetConsoleMode(output, &look.outputMode);
  ::CloseHandle(output);
  return look;
}

void OwnConsole::fill(wchar_t ch, WORD attribute) const {
  HANDLE output = activeOutput();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(output, &info);
  // The whole buffer, not just the visible window: 80 by 300 is 24000 cells. A fill starting at
  // the top left runs on from row to row.
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(output, ch, cells, COORD{0, 0}, &done);
  ::FillConsoleOutputAttribute(output, attribute, cells, COORD{0, 0}, &done);
  ::SetConsoleTextAttribute(output, attribute);
  ::SetConsoleCursorPosition(output, COORD{0, 0});
  ::CloseHandle(output);
  ::FlushConsoleInputBuffer(input_);
}

ConsoleSession::ConsoleSession(const OwnConsole& console, const ConsoleProgram& program) : console_(console) {
  if (program.argv.empty()) throw std::runtime_error("no program to start");
  job_ = ::CreateJobObjectW(nullptr, nullptr);
  if (job_ == nullptr) throw std::runtime_error("no job object");
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // The child inherits no handles, so this process holds the job's only one, and its closing, even
  // by a crash, ends the job.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  ::SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  std::wstring commandLine;
  for (const std::wstring& arg : program.argv) commandLine += (commandLine.empty() ? L"" : L" ") + quoted(arg);
  // Neither this nor commandLine is const: CreateProcessW may write into the command line it is
  // given.
  std::wstring environment = environmentBlock(program.env);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Suspended until it is in the job, so that nothing it starts escapes it.
  if (!::CreateProcessW(program.argv[0].c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                        program.workingDir.empty() ? nullptr : program.workingDir.c_str(), &startup, &started)) {
    // Read before CloseHandle, which may change the last error.
    const DWORD error = ::GetLastError();
    ::CloseHandle(job_);
    throw std::runtime_error("cannot start the program: error " + std::to_string(error));
  }
  process_ = started.hProcess;
  processId_ = started.dwProcessId;
  // The destructor does not run when a constructor throws, so the suspended process and the
  // handles are dealt with here.
  if (!::AssignProcessToJobObject(job_, process_)) {
    ::TerminateProcess(process_, 1);
    ::CloseHandle(started.hThread);
    ::CloseHandle(process_);
    ::CloseHandle(job_);
    throw std::runtime_error("cannot put the program in its job");
  }
  ::ResumeThread(started.hThread);
  ::CloseHandle(started.hThread);
}

// Termination is only requested by the first call. The wait, 5 seconds at most, lets the program
// go before the next session uses the console.
ConsoleSession::~ConsoleSession() {
  ::TerminateJobObject(job_, 1);
  ::WaitForSingleObject(process_, 5000);
  ::CloseHandle(process_);
  ::CloseHandle(job_);
}

void ConsoleSession::send(const KeyRecords& records) const {
  DWORD written = 0;
  // The console may take fewer records than offered, so the next write starts after those taken.
  // Zero taken would repeat forever and is treated as a failure.
  for (std::size_t at = 0; at < records.size(); at += written)
    if (!::WriteConsoleInputW(console_.input(), records.data() + at, static_cast<DWORD>(records.size() - at), &written) ||
        written == 0)
      throw std::runtime_error("the console takes no key records");
}

std::vector<CHAR_INFO> OwnConsole::screen() const {
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(rows) * cols);
  HANDLE output = activeOutput();
  SMALL_RECT region{0, 0, cols - 1, rows - 1};
  // A failed read gives 2000 zeroed cells, so callers can index the result without checking its
  // size.
  if (!::ReadConsoleOutputW(output, cells.data(), COORD{cols, rows}, COORD{0, 0}, &region)) cells.assign(cells.size(), {});
  ::CloseHandle(output);
  return cells;
}

std::string OwnConsole::screenText() const {
  std::wstring text;
  const std::vector<CHAR_INFO> cells = screen();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // A zero character would put a NUL into the message, so it is shown as a space.
    text += cells[i].Char.UnicodeChar ? cells[i].Char.UnicodeChar : L' ';
    if (i % cols == cols - 1) text += L'\n';
  }
  // The first call only measures, the second converts into a string of that size.
  std::string out(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                                  nullptr, 0, nullptr, nullptr)),
                  '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()),
                        nullptr, nullptr);
  return out;
}

// Coordinates in a window rectangle are inclusive, so the corner of four zeros is one cell, which
// fits in any buffer.
void OwnConsole::resize(const ConsoleLook& look) const {
  HANDLE output = activeOutput();
  // The window first shrinks to fit any buffer, then the buffer takes its
  // size, then the window its place.
  SMALL_RECT corner{0, 0, 0, 0};
  ::SetConsoleWindowInfo(output, TRUE, &corner);
  ::SetConsoleScreenBufferSize(output, look.size);
  ::SetConsoleWindowInfo(output, TRUE, &look.window);
  ::CloseHandle(output);
}

CHAR_INFO ConsoleSession::cell(int row, int col) const {
  if (row < 1 || row > rows || col < 1 || col > cols) return {};
  // Rows and columns count from 1: row 6, column 23 is index 5 * 80 + 22 = 422. Each call reads
  // the screen afresh, so two calls may see different moments.
  return screen()[static_cast<std::size_t>(row - 1) * cols + static_cast<std::size_t>(col - 1)];
}

std::wstring ConsoleSession::textAt(int row, int col, std::size_t length) const {
  const std::vector<CHAR_INFO> cells = screen();
  std::wstring text;
  // Stops at the right edge instead of going on in the next row: from column 78, a length of 10
  // gives 3 characters. waitForText therefore cannot match text that crosses the edge.
  for (std::size_t i = 0; i < length && col - 1 + static_cast<int>(i) < cols && row >= 1 && row <= rows; ++i)
    text += cells[static_cast<std::size_t>(row - 1) * cols + static_cast<std::size_t>(col - 1) + i].Char.UnicodeChar;
  return text;
}

bool ConsoleSession::waitUntil(const std::function<bool()>& predicate, Duration timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Checked before the clock, so even a zero timeout gets one look.
    if (predicate()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Wakes early when the program ends: then one last look.
    if (::WaitForSingleObject(process_, 10) == WAIT_OBJECT_0) return predicate();
  }
}

bool ConsoleSession::waitForText(int row, int col, std::wstring_view text, Duration timeout) const {
  return waitUntil([&] { return textAt(row, col, text.size()) == text; }, timeout);
}

bool ConsoleSession::waitForTextAnywhere(std::wstring_view text, Duration timeout) const {
  return waitUntil(
      [&] {
        // Each row is searched by itself, so text broken over two rows is not found.
        for (int row = 1; row <= rows; ++row)
          if (textAt(row, 1, cols).find(text) != std::wstring::npos) return true;
        return false;
      },
      timeout);
}

// A zero timeout only asks: WAIT_TIMEOUT means the process has not ended yet.
bool ConsoleSession::running() const { return ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> ConsoleSession::waitForExit(Duration timeout) const {
  if (::WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  ::GetExitCodeProcess(process_, &code);
  return code;
}

long ConsoleSession::exitCode(Duration timeout) const {
  std::optional<DWORD> code = waitForExit(timeout);
  // An exit code of 0xFFFFFFFF also reads as -1, since long has 32 bits on Windows; waitForExit
  // tells the two apart.
  return code ? static_cast<long>(*code) : -1;
}

std::wstring wide(std::string_view text) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring out(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), static_cast<int>(out.size()));
  return out;
}

std::wstring windowsPath(std::string_view path) {
  std::wstring out = wide(path);
  // Only an absolute Unix path is changed: /tmp/a becomes Z:\tmp\a, while a relative path keeps
  // even its slashes.
  if (out.empty() || out[0] != L'/') return out;
  for (wchar_t& ch : out)
    if (ch == L'/') ch = L'\\';
  return L"Z:" + out;
}

}  // namespace mlogtest
